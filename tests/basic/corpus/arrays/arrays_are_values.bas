' Assigning an array copies it, also with two dimensions and bounds; ByVal takes a copy, ByRef (the default) shares the caller's array
'> a(0)=1 b(0)=99
'> g(1,1)=5 h(1,1)=6 lbound 1
'> byval 1 byref 42
Dim a(2), b
a(0) = 1
b = a
b(0) = 99
Print "a(0)=" & a(0) & " b(0)=" & b(0)
Dim g(1 To 2, 1 To 2), h
g(1, 1) = 5
h = g
h(1, 1) = 6
Print "g(1,1)=" & g(1, 1) & " h(1,1)=" & h(1, 1) & " lbound " & LBound(h)
Sub Spoil(ByVal list)
  list(0) = -1
End Sub
Sub Mark(list)
  list(0) = 42
End Sub
Dim c(1)
c(0) = 1
Spoil c
Dim kept
kept = c(0)
Mark c
Print "byval " & kept & " byref " & c(0)
