' Not and NOTb may stand as the right operand of an arithmetic operator
'! gap after an arithmetic operator NOTb is read as a plain name: "x = 1 + NOTb 0" is a syntax error, Print shows the function's text
'> 0
'> 0
Print 1 + NOTb 0
Dim t : t = True
If 1 = 1 And Not t = False Then Print 0
