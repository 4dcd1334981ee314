' An error nobody catches inside an Async Sub ends that Sub as an uncaught error, after the caller went on
'! uncaught Invalid procedure call
'> caller goes on
'> before the error
Async Sub Go()
  Sleep 1
  Print "before the error"
  x = Sqr(-1)
  Print "not reached"
End Sub
Go
Print "caller goes on"
