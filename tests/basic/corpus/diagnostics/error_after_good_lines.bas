' One bad line among good ones gives one error with its own line number
'! error Line 7: 
Sub A()
  x = 1
End Sub
y = 2
z = = 3
Print y
