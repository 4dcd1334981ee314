' {id}_Click is attached to the element by name; {id}_onclick is wired by the page
'! fire Button1 click
'! fire Button2 click
'! fire Button1 click
'> Button1 clicked 1
'> Button2 onclick
'> Button1 clicked 2
Dim clicks
clicks = 0
Sub Button1_Click()
  clicks = clicks + 1
  Print "Button1 clicked " & clicks
End Sub
Sub Button2_onclick()
  Print "Button2 onclick"
End Sub
