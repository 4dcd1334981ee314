' Found by the fuzz target: two Case Else
Select Case x
Case 1: y = 1
Case Else
Case Else: y = 2
End Select
