' An If without End If is reported at the If
'! error Line 4: 'If' without 'End If'
Dim x
If x > 1 Then
  x = 2
Print x
