' Dividing by zero is error 11, also by a literal zero and inside Try; zero by zero overflows (error 6)
'> 11 Division by zero
'> 6 Overflow
'> 11
'> 2.5
Try
  x = 6 / 0
Catch e
  Print e.number & " " & e.description
End Try
d = 0
Try
  x = d / d
Catch e
  Print e.number & " " & e.description
End Try
Function Ratio(a, b)
  Ratio = a / b
End Function
On Error Resume Next
r = Ratio(3, 0)
Print Err.Number
On Error GoTo 0
Print Ratio(5, 2)
