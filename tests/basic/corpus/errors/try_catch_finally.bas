' Try/Catch/Finally: the Catch gets the error, Finally always runs, Catch without a name
'> caught 13 Type mismatch
'> finally 1
'> no error
'> finally 2
'> caught without a name
'> inner finally
'> outer caught 9
Try
  x = CInt("abc")
  Print "not reached"
Catch e
  Print "caught " & e.number & " " & Left(e.message, 13)
Finally
  Print "finally 1"
End Try
Try
  Print "no error"
Finally
  Print "finally 2"
End Try
Try
  x = Sqr(-4)
Catch
  Print "caught without a name"
End Try
Try
  Try
    x = LBound(Array(1), 2)
  Finally
    Print "inner finally"
  End Try
Catch outer
  Print "outer caught " & outer.number
End Try
