' Throw raises an error of the program's own that Catch receives
'> boom
Try
  Throw "boom"
Catch e
  Print e
End Try
