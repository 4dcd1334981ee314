' Mid, Left and Right, also past the end of the text
'> ell
'> ello
'> He
'> lo
'> Hello
'> 
'> [5]
Dim s
s = "Hello"
Print Mid(s, 2, 3)
Print Mid(s, 2)
Print Left(s, 2)
Print Right(s, 2)
Print Left(s, 99)
Print Mid(s, 10, 2)
Print "[" & Len(s) & "]"
