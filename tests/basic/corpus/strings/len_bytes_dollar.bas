' Len of numbers and texts, the byte forms, and the $ spellings of text functions
'> 3
'> 0
'> 4
'> ab
'> EL
'> HELLO
Print Len(123)
Print Len("")
Print LenB("ab")
Print LeftB("abcd", 4)
Print Mid$(UCase$("hello"), 2, 2)
Print UCase$("hello")
