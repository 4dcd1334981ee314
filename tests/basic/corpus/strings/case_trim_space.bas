' Letter case, trimming only blanks, Space, String and StrReverse
'> ABC def
'> abc def
'> [x  ]
'> [  x]
'> [x]
'> [   ]
'> *****
'> aaa
'> olleh
Print UCase("abc") & " " & LCase("DEF")
Print LCase("ABC DEF")
Print "[" & LTrim("  x  ") & "]"
Print "[" & RTrim("  x  ") & "]"
Print "[" & Trim("  x  ") & "]"
Print "[" & Space(3) & "]"
Print String(5, "*")
Print String(3, "abc")
Print StrReverse("hello")
