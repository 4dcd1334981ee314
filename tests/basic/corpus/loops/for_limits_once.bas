' The end and the step of a For are evaluated once, when the loop starts
'> 3
'> 3
Dim n, i, c
n = 3 : c = 0
For i = 1 To n
  n = 10
  c = c + 1
Next
Print c
Dim st : st = 1 : c = 0
For i = 1 To 3 Step st
  st = 100
  c = c + 1
Next
Print c
