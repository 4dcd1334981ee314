' For Each walks every cell of a table, the first index fastest
'> 00 10 01 11 02 12
Dim g(1, 2), i, j, s, v
s = ""
For i = 0 To 1
  For j = 0 To 2
    g(i, j) = i & j
  Next
Next
For Each v In g
  s = s & v & " "
Next
Print RTrim(s)
