' A Select Case without End Select
'! error Line 3: 'Select Case' without 'End Select'
Select Case 1
  Case 1
    Print 1
