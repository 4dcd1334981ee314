' Case lists, ranges, Is comparisons and Case Else
'> one or two
'> three to five
'> large
'> other
'> one or two
Sub Pick(n)
  Select Case n
    Case 1, 2
      Print "one or two"
    Case 3 To 5
      Print "three to five"
    Case Is > 10
      Print "large"
    Case Else
      Print "other"
  End Select
End Sub
Pick 2
Pick 4
Pick 11
Pick 7
Pick 1
