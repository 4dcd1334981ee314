' Arrays passed to a Function (a parameter written arr()) are read with their own bounds; a Function can answer an array
'> 15
'> 3
'> 9 8 7
Function Sum(arr())
  Dim i, t
  t = 0
  For i = LBound(arr) To UBound(arr)
    t = t + arr(i)
  Next
  Sum = t
End Function
Function Countdown(n)
  Dim r(), i
  ReDim r(n - 1)
  For i = 0 To n - 1
    r(i) = 9 - i
  Next
  Countdown = r
End Function
Dim nums(1 To 5), k
For k = 1 To 5
  nums(k) = k
Next
Print Sum(nums)
Dim c()
c = Countdown(3)
Print UBound(c) + 1
Print c(0) & " " & c(1) & " " & c(2)
