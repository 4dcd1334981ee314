' A one-line If whose Then branch is a Print or a call without parentheses, followed by Else
'> no
'> yes
Sub Say(t)
  Print t
End Sub
If 1 > 2 Then Print "yes" Else Print "no"
If 2 > 1 Then Say "yes" Else Say "no"
