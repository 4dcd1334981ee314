' Main runs when the page starts, window_onload when the window has loaded
'> module
'> main
'> loaded
Sub window_onload()
  Print "loaded"
End Sub
Sub Main()
  Print "main"
End Sub
Print "module"
