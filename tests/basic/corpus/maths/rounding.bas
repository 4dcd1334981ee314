' Round to even, Int toward minus infinity, Fix toward zero, CInt and CLng round to even
'> 2 4 -2
'> 2.68 3.1
'> -3 -2 2
'> 2 4 -2
Print Round(2.5) & " " & Round(3.5) & " " & Round(-2.5)
Print Round(2.675, 2) & " " & Round(3.14159, 1)
Print Int(-2.5) & " " & Fix(-2.5) & " " & Int(2.9)
Print CInt(2.5) & " " & CInt(3.5) & " " & CLng(-1.5)
