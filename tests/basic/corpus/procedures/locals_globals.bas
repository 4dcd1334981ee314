' Dim inside a procedure is local; module variables are shared; Const
'> 1 global
'> 2
'> 6.28
Dim x, hits
x = "global"
hits = 0
Const TWO_PI = 6.28
Sub Work()
  Dim x
  x = 1
  hits = hits + 1
  Print x & " " & Module_x()
End Sub
Function Module_x()
  Module_x = x
End Function
Work
Work2
Sub Work2()
  hits = hits + 1
  Print hits
End Sub
Print TWO_PI
