' Select Case True picks the first Case whose condition holds; no match and no Else does nothing
'> warm
'> end
Dim t
t = 22
Select Case True
  Case t < 0
    Print "freezing"
  Case t < 25
    Print "warm"
  Case Else
    Print "hot"
End Select
Select Case 99
  Case 1
    Print "one"
End Select
Print "end"
