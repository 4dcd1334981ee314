' MsgBox without a browser prints its prompt and answers the default button
'> hello
'> 1
'> sure?
'> 6
'> again?
'> 7
Dim r
r = MsgBox("hello")
Print r
r = MsgBox("sure?", vbYesNo)
Print r
r = MsgBox("again?", vbYesNo + vbDefaultButton2, "Title")
Print r
