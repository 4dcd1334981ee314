' Is answers identity, not equality of contents
'> same object
'> two objects
Class T
  Public V
End Class
Dim a, b, c
Set a = New T : a.V = 1
Set b = a
Set c = New T : c.V = 1
If a Is b Then Print "same object"
If Not (a Is c) Then Print "two objects"
