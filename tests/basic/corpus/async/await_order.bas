' Async Subs run to their first Await; the caller goes on; Await answers the Function's value
'> start
'> caller goes on
'> got 42
'> done
Async Function Later(x)
  Sleep 5
  Later = x * 2
End Function
Async Sub Go()
  Dim r
  Print "start"
  r = Await Later(21)
  Print "got " & r
  Await Later(0)
  Print "done"
End Sub
Go
Print "caller goes on"
