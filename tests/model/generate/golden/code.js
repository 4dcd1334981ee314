/*js*/ Function Button1_onclick()
  Label1.textContent = "Hi"
End Function
var x = '<\/script>';