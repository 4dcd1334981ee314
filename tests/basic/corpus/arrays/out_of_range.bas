' Reading or writing past an array's bounds is error 9, Subscript out of range
'> 9
'> 9
'> 3
Dim a(3)
Try
  x = a(4)
Catch e
  Print e.number
End Try
Try
  a(10) = 1
Catch e
  Print e.number
End Try
Print UBound(a)
