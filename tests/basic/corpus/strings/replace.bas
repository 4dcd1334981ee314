' Replace with a count, a start position and text compare
'> a+b+c
'> bbaa
'> cxbc
'> xBxb
'> abc
Print Replace("a-b-c", "-", "+")
Print Replace("aaaa", "a", "b", 1, 2)
Print Replace("abcabc", "a", "x", 3)
Print Replace("ABab", "a", "x", 1, -1, vbTextCompare)
Print Replace("abc", "", "x")
