' Option Explicit makes a name that was never declared an error when it is used
'! uncaught undeclaredName is not defined
'> declared 1
Option Explicit
Dim declared
declared = 1
Print "declared " & declared
undeclaredName = 2
Print "not reached"
