' Dim with an upper bound, with a lower bound, and with two dimensions
'> 0 3 4
'> 0 1 4 9
'> 1 5
'> 2 3
'> 7
Dim a(3), b(1 To 5), m(2, 3), i, n
n = 0
For Each v In a
  n = n + 1
Next
Print LBound(a) & " " & UBound(a) & " " & n
For i = 0 To UBound(a)
  a(i) = i * i
Next
Print a(0) & " " & a(1) & " " & a(2) & " " & a(3)
Print LBound(b) & " " & UBound(b)
Print UBound(m, 1) & " " & UBound(m, 2)
m(2, 3) = 7
Print m(2, 3)
