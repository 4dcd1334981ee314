' A Next that names more loops than are open reports the extra name
'! error Line 5: 'Next' without a matching opening statement
Dim i, j
For i = 1 To 2
Next i, j
