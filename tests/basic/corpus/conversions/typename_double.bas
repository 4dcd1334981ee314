' TypeName and VarType of numbers follow the dialect's types: a literal beyond the Long range, one with a point or an exponent, /, ^ and a result with a Double operand are Doubles, whatever the value
'> Double 5
'> Long Double Double Double
'> Double Double Double
'> Double Double Double Integer
'> Integer Integer Long Null
Print TypeName(2147483648 - 2147483647) & " " & VarType(2147483648 - 2147483647)
Print TypeName(2147483647) & " " & TypeName(2147483648) & " " & TypeName(1.5 - 0.5) & " " & TypeName(1E3)
Print TypeName(6 / 3) & " " & TypeName(2 ^ 2) & " " & TypeName(100000 * 100000)
Print TypeName(Sqr(4)) & " " & TypeName(CDbl(1)) & " " & TypeName(Int(2.5)) & " " & TypeName(Int(2))
Print TypeName(7 \ 2) & " " & TypeName(CInt(2.5)) & " " & TypeName(40000) & " " & TypeName(Null + 1.5)
