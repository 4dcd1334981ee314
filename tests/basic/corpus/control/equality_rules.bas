' = follows BASIC: Empty equals "" and 0, a number equals a text that holds it, other texts are unequal to numbers, True is -1, Null is never equal
'> True True
'> True True False
'> True False
'> null not equal
Dim e
Print (e = "") & " " & (e = 0)
Print (1 = "1") & " " & (2.5 = "2.5") & " " & ("" = 0)
Print (True = -1) & " " & ("abc" = 0)
If Null = Null Then Print "null equal" Else Print "null not equal"
