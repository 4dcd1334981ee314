' A Sub without End Sub is reported at the Sub
'! error Line 3: 'Sub' without 'End Sub'
Sub Go()
  Print 1
Sub Other()
End Sub
