' Elements of the page are reached by their id, from handlers and from Main
'! element Label1
'! fire Button1 click
'> ready
'> Hello
Sub Main()
  Label1.textContent = "ready"
  Print Label1.textContent
End Sub
Sub Button1_Click()
  Label1.textContent = "Hello"
  Print Label1.textContent
End Sub
