' ReDim Preserve of a table grows its last dimension and keeps the cells
'> 1 4
'> 11 12 0
Dim t()
ReDim t(1, 2)
t(0, 0) = 11 : t(0, 1) = 12 : t(1, 2) = 99
ReDim Preserve t(1, 4)
Print UBound(t, 1) & " " & UBound(t, 2)
Dim last : last = 0
If Not IsEmpty(t(0, 4)) Then last = t(0, 4)
Print t(0, 0) & " " & t(0, 1) & " " & last
