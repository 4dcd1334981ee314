' Comparison operators, also the =< and => spellings, on numbers and texts
'> 1 2 3 4 5 6
'> abc<abd a<>A
Dim s : s = ""
If 1 < 2 Then s = s & "1 "
If 2 <= 2 Then s = s & "2 "
If 3 >= 3 Then s = s & "3 "
If 4 <> 5 Then s = s & "4 "
If 5 =< 5 Then s = s & "5 "
If 6 => 6 Then s = s & "6"
Print s
If "abc" < "abd" And "a" <> "A" Then Print "abc<abd a<>A"
