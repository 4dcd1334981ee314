' A Class with fields, an initializer, methods, Property Get/Let and Me; methods called without parentheses
'> 10
'> 17 34
'> ZED
'> 10
Class Counter
  Public Count
  Private mName
  Private Sub Class_Initialize()
    Count = 10
    mName = "c"
  End Sub
  Sub Add(n)
    Count = Count + n
  End Sub
  Function Twice()
    Twice = Count * 2
  End Function
  Property Get Name()
    Name = UCase(mName)
  End Property
  Property Let Name(v)
    mName = v
  End Property
  Sub AddTwice(n)
    Add n
    Me.Add n
  End Sub
End Class
Dim c
Set c = New Counter
Print c.Count
c.Add 5
c.AddTwice 1
Print c.Count & " " & c.Twice()
c.Name = "zed"
Print c.Name
Dim k As New Counter
Print k.Count
