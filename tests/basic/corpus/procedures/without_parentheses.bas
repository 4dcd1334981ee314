' A Function of the module without arguments is called by its name alone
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
