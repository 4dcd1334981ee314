' The expression of Select Case is evaluated once, however many Cases it tries
'> three
'> 1
Dim calls
calls = 0
Function NextValue()
  calls = calls + 1
  NextValue = 3
End Function
Select Case NextValue()
  Case 1: Print "one"
  Case 2: Print "two"
  Case 3: Print "three"
End Select
Print calls
