' Throw raises an error of the program's own that Catch receives
'! gap Throw is not a statement: "Throw x" becomes a call of an undefined function Throw
'> boom
Try
  Throw "boom"
Catch e
  Print e
End Try
