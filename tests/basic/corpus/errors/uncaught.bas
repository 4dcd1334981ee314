' An error nobody handles stops the program with the runtime's message
'! uncaught Subscript out of range
'> before
Print "before"
x = UBound(Array(1, 2), 3)
Print "after"
