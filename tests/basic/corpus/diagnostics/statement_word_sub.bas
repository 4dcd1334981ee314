' A Sub named like a statement word of BASIC could never be called: the definition is the error, on its line, naming the word
'! error Line 4: 'Loop' is a keyword of BASIC and cannot name a Sub
Dim n
Sub Loop(times)
  n = times
End Sub
