' Select Case on texts: exact values and ranges of texts
'> fruit
'> early letter
'> unknown
Sub Kind(s)
  Select Case s
    Case "apple", "pear"
      Print "fruit"
    Case "a" To "m"
      Print "early letter"
    Case Else
      Print "unknown"
  End Select
End Sub
Kind "pear"
Kind "dog"
Kind "zoo"
