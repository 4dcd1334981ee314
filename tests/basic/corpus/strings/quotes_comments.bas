' Doubled quotes, an apostrophe inside a text, Rem, end-of-line comments and continued lines
'> say "hi"
'> it's here
'> one two three
'> 6
Print "say ""hi"""
Print "it's here" ' a comment after the statement
Rem a remark line
Print "one" & _
  " two" & _
  " three"
Dim total : total = 1 + _
  2 + 3
Print total
