' Module code runs first, then Main once the page has started
'> module
'> main 1
Dim ready
ready = 1
Print "module"
Sub Main()
  Print "main " & ready
End Sub
