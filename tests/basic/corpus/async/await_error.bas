' An error in an awaited Function reaches the Try around the Await
'> caught 5
Async Function Fails()
  Sleep 1
  Fails = Sqr(-1)
End Function
Async Sub Go()
  Try
    Await Fails()
    Print "not reached"
  Catch e
    Print "caught " & e.number
  End Try
End Sub
Go
