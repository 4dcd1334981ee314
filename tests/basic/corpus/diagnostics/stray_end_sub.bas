' An End Sub after the Sub was closed
'! error Line 5: 'End Sub' without a matching opening statement
Sub A()
End Sub
End Sub
