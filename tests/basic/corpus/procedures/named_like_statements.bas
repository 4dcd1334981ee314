' A Sub or Function named like a statement word that is no statement of the classic dialect (Print, Sleep, Throw) is the program's own: its calls reach it, in a Class its method
'> [x]
'> [y][z]
'> slept 5
'> <in>
'> thrown oops
Dim trail
Sub print(s)
  trail = trail & "[" & s & "]"
End Sub
Function Sleep(ms)
  Sleep = "slept " & ms
End Function
Sub Throw(what)
  trail = trail & " thrown " & what
End Sub
Class Box
  Public text
  Sub Print(s)
    text = text & "<" & s & ">"
  End Sub
  Sub Show()
    Print "in"
  End Sub
End Class
print "x"
JavaScript
console.log(trail);
End JavaScript
trail = ""
Print "y"
If trail <> "" Then print "z"
JavaScript
console.log(trail);
End JavaScript
trail = ""
Dim b
Set b = New Box
b.Show
Throw "oops"
JavaScript
console.log(Sleep(5));
console.log(b.text);
console.log(trail.trim());
End JavaScript
