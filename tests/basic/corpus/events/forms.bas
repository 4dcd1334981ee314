' ChangeForm hides the current form, shows the next and calls its onshow
'! element Form1, Form2
'> Form1 block
'> shown Form2
'> none block Form2
Sub Shown()
  Print "shown " & TarnCurrentForm.id
End Sub
Sub Main()
  ChangeForm Form1
  Print TarnCurrentForm.id & " " & Form1.style.display
  Form2.onshow = GetRef("Shown")
  ChangeForm "Form2"
  Print Form1.style.display & " " & Form2.style.display & " " & TarnCurrentForm.id
End Sub
