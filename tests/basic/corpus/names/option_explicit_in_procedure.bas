' With Option Explicit a name assigned in a procedure without a Dim stays an error
'! uncaught stray is not defined
'> before
Option Explicit
Sub Work()
  Print "before"
  stray = 1
  Print "not reached"
End Sub
Work
