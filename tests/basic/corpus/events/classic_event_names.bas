' The event words Change, DblClick and GotFocus name the element's events
'! fire Text1 change
'! fire Text1 dblclick
'! fire Text1 focus
'> change
'> dblclick
'> focus
Sub Text1_Change()
  Print "change"
End Sub
Sub Text1_DblClick()
  Print "dblclick"
End Sub
Sub Text1_GotFocus()
  Print "focus"
End Sub
