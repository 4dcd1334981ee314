' An Else outside any If
'! error Line 3: 'Else' without a matching opening statement
Else
x = 1
