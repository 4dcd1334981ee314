' TypeName and VarType name what a variable holds
'> Integer 2
'> Long 3
'> Double 5
'> String 8
'> Boolean 11
'> Empty 0
'> Null 1
'> Date 7
'> Variant() 8204
Dim e
Sub Show(v)
  Print TypeName(v) & " " & VarType(v)
End Sub
Show 7
Show 100000
Show 1.5
Show "s"
Show True
Show e
Show Null
Show DateSerial(2024, 1, 1)
Show Array(1, 2)
