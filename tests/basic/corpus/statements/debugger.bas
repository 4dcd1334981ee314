' debugger stops the browser's debugger on its line and does nothing else
'> 1
x = 1
debugger
Print x
