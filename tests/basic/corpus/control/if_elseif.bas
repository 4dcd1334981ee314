' If, ElseIf and Else choose one branch; nested blocks
'> negative
'> zero
'> small
'> big even
'> big odd
Sub Classify(n)
  If n < 0 Then
    Print "negative"
  ElseIf n = 0 Then
    Print "zero"
  ElseIf n < 10 Then
    Print "small"
  Else
    If n Mod 2 = 0 Then
      Print "big even"
    Else
      Print "big odd"
    End If
  End If
End Sub
Classify -5
Classify 0
Classify 3
Classify 12
Classify 13
