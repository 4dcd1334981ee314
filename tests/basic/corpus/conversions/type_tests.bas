' IsNumeric, IsDate, IsEmpty, IsNull, IsArray and IsObject
'> numeric: yes no no yes
'> date: yes no
'> empty: yes no
'> null: yes no
'> array: yes no
Dim e, a(2)
Function YN(v)
  If v Then YN = "yes" Else YN = "no"
End Function
Print "numeric: " & YN(IsNumeric("12")) & " " & YN(IsNumeric("abc")) & " " & YN(IsNumeric("")) & " " & YN(IsNumeric(1.5))
Print "date: " & YN(IsDate("2024-01-31")) & " " & YN(IsDate("hello"))
Print "empty: " & YN(IsEmpty(e)) & " " & YN(IsEmpty(0))
Print "null: " & YN(IsNull(Null)) & " " & YN(IsNull(""))
Print "array: " & YN(IsArray(a)) & " " & YN(IsArray("a"))
