' A name assigned at module level is a module variable that procedures share; a variable another module declares is used, not shadowed
'! variables counter
'> 1 2
'> 10
'> 11
JavaScript
var counter = 10;
End JavaScript
level = 1
Sub Raise()
  level = level + 1
End Sub
Sub Bump()
  counter = counter + 1
End Sub
Print level & " " & Bump2()
Function Bump2()
  Raise
  Bump2 = level
End Function
Print counter
Bump
Print counter
