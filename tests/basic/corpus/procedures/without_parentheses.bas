' A Function of the module without arguments is called by its name alone
'! gap a bare name of a module Function is emitted as a reference to the function, not a call
'> 42
'> 43
Dim counter
counter = 41
Function Bump()
  counter = counter + 1
  Bump = counter
End Function
Print Bump
Dim v
v = Bump
Print v
