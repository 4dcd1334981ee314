' The end and the step of a For are evaluated once, when the loop starts, also when an Exit For must leave a Select Case
'> 3
'> 3
'> 3
'> 1 1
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
Dim down : down = -1 : c = 0
For i = 3 To 1 Step down
  down = 1
  c = c + 1
Next
Print c
Function Limit()
  calls = calls + 1
  Limit = 4
End Function
Dim calls : calls = 0 : c = 0
For i = 1 To Limit()
  Select Case i
    Case 2
      Exit For
  End Select
  c = c + 1
Next
Print c & " " & calls
