' An array of another module (named in the project's array list) is indexed, not called
'! arrays shared
'> 20
'> 99
JavaScript
var shared = [10, 20, 30];
End JavaScript
Print shared(1)
shared(2) = 99
Print shared(2)
