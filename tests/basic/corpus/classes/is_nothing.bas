' Is compares objects by identity; Nothing; TypeName of an object
'> same
'> different
'> nothing now
'> Point
Class Point
  Public X
End Class
Dim a, b, c
Set a = New Point
Set b = a
Set c = New Point
If a Is b Then Print "same"
If Not (a Is c) Then Print "different"
Set a = Nothing
If a Is Nothing Then Print "nothing now"
Print TypeName(b)
