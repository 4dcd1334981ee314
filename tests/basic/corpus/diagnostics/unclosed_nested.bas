' An inner block left open inside a closed outer one is reported at the inner block
'! error Line 4: 'For' without 'Next'
If True Then
  For i = 1 To 2
    Print i
End If
