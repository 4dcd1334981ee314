' Next k, j, i closes three loops; an Exit For inside still leaves only its own loop
'> 111 112 121 122 211 212 221 222
'> 1a 2a 3a
Dim i, j, k, s, n
s = ""
For i = 1 To 2
  For j = 1 To 2
    For k = 1 To 2
      s = s & i & j & k & " "
Next k, j, i
Print RTrim(s)
s = "" : n = 3
For i = 1 To n
  For j = 1 To n
    If j > 1 Then Exit For
    s = s & i & Chr(96 + j) & " "
Next j, i
Print RTrim(s)
