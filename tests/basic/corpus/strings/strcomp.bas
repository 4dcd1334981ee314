' StrComp compares binary by default, by text on request
'> -1
'> 1
'> 1
'> 0
'> 0
Print StrComp("a", "b")
Print StrComp("b", "a")
Print StrComp("a", "A")
Print StrComp("a", "A", vbTextCompare)
Print StrComp("same", "same")
