' Do While, Do Until, Loop While, Loop Until and While/Wend, with tests at either end
'> 0 1 2
'> 0 1 2
'> 5
'> 5
'> 1 2 4 8
'> 3
Dim i, s
i = 0 : s = ""
Do While i < 3
  s = s & i & " "
  i = i + 1
Loop
Print RTrim(s)
i = 0 : s = ""
Do Until i = 3
  s = s & i & " "
  i = i + 1
Loop
Print RTrim(s)
i = 5
Do
  Print i
Loop While i < 3
i = 5
Do
  Print i
Loop Until i >= 3
i = 1 : s = ""
While i < 10
  s = s & i & " "
  i = i * 2
Wend
Print RTrim(s)
i = 0
Do
  i = i + 1
  If i = 3 Then Exit Do
Loop
Print i
