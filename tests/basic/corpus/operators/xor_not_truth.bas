' Xor and Not on booleans, precedence of Not, And and Or
'> F T T F
'> T
'> T
Function TF(v)
  If v Then TF = "T" Else TF = "F"
End Function
Print TF(True Xor True) & " " & TF(True Xor False) & " " & TF(False Xor True) & " " & TF(False Xor False)
Print TF(True Or False And False)
Print TF(Not False And True)
