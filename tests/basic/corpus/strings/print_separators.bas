' Print joins items with ; and puts a tab for each comma; a bare Print is an empty line
'> a1	2
'> 
'> x		y
'> 3
Print "a"; 1, 2
Print
Print "x", , "y"
Print 1 + 2
