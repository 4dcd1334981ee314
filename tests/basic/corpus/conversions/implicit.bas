' Texts that hold numbers take part in arithmetic; True is -1
'! gap + and unary minus are the JavaScript operators: "1" + 2 joins texts and True + 1 is 2
'> 3
'> 0
'> -5
Print "1" + 2
Print True + 1
Print -"5"
