' A parenthesis left open
'! error Line 3: Expected ')'
x = (1 + 2
Print x
