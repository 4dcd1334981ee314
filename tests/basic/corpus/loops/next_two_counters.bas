' One Next statement may close two loops: Next j, i
'> 11 12 21 22
Dim i, j, s
s = ""
For i = 1 To 2
  For j = 1 To 2
    s = s & i & j & " "
Next j, i
Print RTrim(s)
