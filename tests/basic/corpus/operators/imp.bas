' Imp is implication on booleans and bitwise on numbers
'> T F T T
'> -1 -2
Function TF(v)
  If v Then TF = "T" Else TF = "F"
End Function
Print TF(True Imp True) & " " & TF(True Imp False) & " " & TF(False Imp True) & " " & TF(False Imp False)
Print (0 Imp 0) & " " & (1 Imp 0)
