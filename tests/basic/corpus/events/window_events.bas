' window_on{event} handles the window's own events
'! fire window resize
'! fire window resize
'> resized 1
'> resized 2
Dim n
n = 0
Sub window_onresize()
  n = n + 1
  Print "resized " & n
End Sub
