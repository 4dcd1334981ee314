' Not and NOTb may stand as the right operand of an arithmetic operator; their operand ends where And or Or begins
'> 0
'> 0
'> -1
'> 3
Print 1 + NOTb 0
Dim t : t = True
If 1 = 1 And Not t = False Then Print 0
Print 1 + NOTb 0 + 1
Print 5 - NOTb 1 ANDb 3
