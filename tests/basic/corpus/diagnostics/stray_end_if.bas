' An End If that closes nothing
'! error Line 4: 'End If' without a matching opening statement
x = 1
End If
Print x
