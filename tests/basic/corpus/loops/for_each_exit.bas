' For Each over a Split list, with Exit For
'> a b
Dim w, s
s = ""
For Each w In Split("a b stop c", " ")
  If w = "stop" Then Exit For
  s = s & w & " "
Next
Print RTrim(s)
