' Sleep inside a loop pauses each pass in turn
'> tick 1
'> tick 2
'> tick 3
'> finished
Async Sub Ticks()
  Dim i
  For i = 1 To 3
    Sleep 5
    Print "tick " & i
  Next
  Print "finished"
End Sub
Ticks
