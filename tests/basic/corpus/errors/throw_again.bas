' A lone Throw inside Catch raises the caught error again; Throw stands in a one-line If too; a runtime error keeps its number when raised again
'> outer got inner
'> no
'> 9
Try
  Try
    Throw "inner"
  Catch e
    Throw
  End Try
Catch e2
  Print "outer got " & e2
End Try
Try
  If 1 > 2 Then Throw "yes" Else Throw "no"
Catch e
  Print e
End Try
Dim a(1)
Try
  Try
    a(5) = 1
  Catch first
    Throw
  End Try
Catch again
  Print again.number
End Try
