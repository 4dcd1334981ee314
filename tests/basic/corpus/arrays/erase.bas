' Erase empties a fixed array and keeps its bounds; a dynamic one loses its elements
'> 3 empty
'> 0
Dim a(3), d()
a(1) = 5
Erase a
If IsEmpty(a(1)) Then Print UBound(a) & " empty"
ReDim d(4)
Erase d
Print UBound(d) + 1
