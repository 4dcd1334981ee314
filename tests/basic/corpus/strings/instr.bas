' InStr and InStrRev: start positions, text compare, empty and missing texts
'> 5
'> 8
'> 3
'> 0
'> 0
'> 1
'> 4
'> 2
'> 0
Print InStr("Hello World", "o")
Print InStr(6, "Hello World", "o")
Print InStr(1, "Hello", "L", vbTextCompare)
Print InStr(1, "Hello", "L")
Print InStr("abc", "z")
Print InStr("abc", "")
Print InStrRev("a.b.c", ".")
Print InStrRev("a.b.c", ".", 3)
Print InStrRev("abc", "z")
