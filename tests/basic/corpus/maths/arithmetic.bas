' Integer division, Mod, powers and precedence
'> 3 -3
'> 1 -1
'> 1024 0.5 -4
'> 14 5 64
'> 2.5
'> 5
Print 7 \ 2 & " " & -7 \ 2
Print 7 Mod 3 & " " & -7 Mod 3
Print 2 ^ 10 & " " & 2 ^ -1 & " " & -2 ^ 2
Print 2 + 3 * 4 & " " & 10 - 2 - 3 & " " & 2 ^ 3 ^ 2
Print 10 / 4
Print 1 + 10 Mod 4 * 2 + 2 \ 1
