' Not and NOTb may stand as the right operand of an arithmetic operator
'> 0
'> 0
Print 1 + NOTb 0
Dim t : t = True
If 1 = 1 And Not t = False Then Print 0
