' On Error Resume Next inside a Sub ends with the Sub; the caller still sees its own errors
'> inside done
'> caller caught 5
Sub Quiet()
  On Error Resume Next
  x = Sqr(-1)
  Print "inside done"
End Sub
Quiet
Try
  x = Sqr(-1)
Catch e
  Print "caller caught " & e.number
End Try
