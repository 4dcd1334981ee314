' Constants of the word list: booleans, Tristate, button results, tabs and line ends, colours
'> -1 0 -2
'> 1 6 7 2
'> 9 13 10
'> rgb(255,0,0) equal
'> 2 8 11 8192
'> 1 2
Print vbTrue & " " & vbFalse & " " & TristateUseDefault
Print vbOK & " " & vbYes & " " & vbNo & " " & vbCancel
Print Asc(vbTab) & " " & Asc(vbCr) & " " & Asc(vbLf)
If RGB(255, 0, 0) = vbRed Then Print vbRed & " equal"
Print vbInteger & " " & vbString & " " & vbBoolean & " " & vbArray
Print Len(vbCrLf) - 1 & " " & vbMonday
