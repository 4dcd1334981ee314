' *, /, ^ and unary minus take BASIC operands: True is -1, Empty is 0, texts that hold numbers count, Null gives Null
'> -2 1 0
'> 6 0.5 9
'> True True
Dim e
Print True * 2 & " " & -True & " " & e * 5
Print "2" * "3" & " " & 1 / "2" & " " & "3" ^ 2
Print IsNull(Null * 2) & " " & IsNull(-Null)
