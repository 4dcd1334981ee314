' Array() makes a list from 0; For Each walks it; IsArray
'> 2 two
'> 1 two 3.5
'> yes
Dim a()
a = Array(1, "two", 3.5)
Print UBound(a) & " " & a(1)
Dim s, v
s = ""
For Each v In a
  s = s & v & " "
Next
Print RTrim(s)
If IsArray(a) Then Print "yes"
