' A one-line If whose Then branch is a Print or a call without parentheses, followed by Else
'! gap the items of Print run on over Else ("Unexpected 'Else'"); a call without parentheses stops there
'> no
'> yes
Sub Say(t)
  Print t
End Sub
If 1 > 2 Then Print "yes" Else Print "no"
If 2 > 1 Then Say "yes" Else Say "no"
