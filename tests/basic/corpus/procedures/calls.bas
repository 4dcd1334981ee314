' Subs called without parentheses, with Call, and with one argument in parentheses
'> Hello Bob x3
'> Hello Ann x1
'> Hello Sue x2
'> Hello Kim x5
Sub Greet(who, times)
  Print "Hello " & who & " x" & times
End Sub
Sub Shout(who)
  Greet who, 5
End Sub
Greet "Bob", 3
Call Greet("Ann", 1)
Greet ("Sue"), 2
Shout("Kim")
