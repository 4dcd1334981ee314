' If without Then
'! error Line 3: Expected 'Then'
If x > 1
  x = 2
End If
