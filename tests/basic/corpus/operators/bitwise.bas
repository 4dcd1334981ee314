' ANDb, ORb, XORb and NOTb work on 32-bit integers; their precedence follows And, Or and Xor
'> 8 15 5 -1
'> 3 -6 2
'> 2 7
Print (12 ANDb 10) & " " & (12 ORb 3) & " " & (6 XORb 3) & " " & (NOTb 0)
Print (1 ORb 2 ANDb 3) & " " & (NOTb 5) & " " & (-1 ANDb 2)
Print (1 XORb 3 ORb 1) & " " & (&HFF ANDb 7 ORb 4)
