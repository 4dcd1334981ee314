' The object of With is found once for the whole block
'> 1
'> 5 6
Class Pair
  Public A
  Public B
End Class
Dim made, kept
made = 0
Function Make()
  made = made + 1
  Set kept = New Pair
  Set Make = kept
End Function
With Make()
  .A = 5
  .B = .A + 1
End With
Print made
Print kept.A & " " & kept.B
