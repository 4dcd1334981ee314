' A Property Let takes the value it is given as its parameter: without one the line is the error
'! error Line 4: 'Property Let Size' needs a parameter for the value
Class Box
  Property Let Size
  End Property
End Class
