' A JavaScript block is kept as it is; what it declares is visible to BASIC and back
'> 12
'> from basic!
Dim fromBasic
fromBasic = "from basic"
JavaScript
function addTwo(n) { return n + 2; }
var shout = fromBasic + "!";
End JavaScript
Print addTwo(10)
Print shout
