' A name read before anything assigned it is Empty: it prints as "" and counts as 0, at module level and in a procedure
'> [] 1 True
'> [] 5
'> later 2
Print "[" & early & "] " & (early + 1) & " " & IsEmpty(early)
early = "later"
Sub Fresh()
  Print "[" & s & "] " & (n + 5)
  s = "set"
  n = 1
End Sub
Fresh
Fresh2
Sub Fresh2()
  hits = hits + 1
  hits = hits + 1
  Print early & " " & hits
End Sub
