' A Property Let can refuse a value; Property Get can compute from other fields
'> 30
'> refused
'> 30
'> 50 20
Class Box
  Private mWidth
  Public Height
  Private Sub Class_Initialize()
    mWidth = 30
    Height = 20
  End Sub
  Property Get Width()
    Width = mWidth
  End Property
  Property Let Width(v)
    If v < 0 Then
      Print "refused"
    Else
      mWidth = v
    End If
  End Property
  Property Get Perimeter()
    Perimeter = 2 * (mWidth + Height)
  End Property
End Class
Dim bx
Set bx = New Box
Print bx.Width
bx.Width = -1
Print bx.Width
bx.Width = 50
Print bx.Width & " " & bx.Height
