' ReDim Preserve keeps what fits, ReDim alone starts empty, a lower bound survives ReDim
'> 5
'> 1 2 3 empty
'> 2 1
'> empty
'> 2 4
Dim a()
ReDim a(2)
a(0) = 1 : a(1) = 2 : a(2) = 3
ReDim Preserve a(5)
Print UBound(a)
Dim tail
If IsEmpty(a(5)) Then tail = "empty"
Print a(0) & " " & a(1) & " " & a(2) & " " & tail
ReDim Preserve a(1)
Print UBound(a) + 1 & " " & a(0)
ReDim a(3)
If IsEmpty(a(0)) Then Print "empty"
Dim b()
ReDim b(2 To 4)
Print LBound(b) & " " & UBound(b)
