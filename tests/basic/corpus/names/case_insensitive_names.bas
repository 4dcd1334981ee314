' Names are one whatever their letter case: what a JavaScript block declares and the ids of the page's elements keep their declared spelling
'! element RowsLabel
'! variables RowsLabel
'> echo hi
'> 8
'> echo in
'> 3 rows
JavaScript
var WScript = { Echo: function (s) { console.log("echo " + s); } };
function helperFn(x) { return x * 2; }
End JavaScript
Wscript.Echo "hi"
Print HELPERFN(4)
Sub Report(n)
  wscript.Echo "in"
  rowslabel.textContent = n & " rows"
End Sub
Report 3
Print ROWSLABEL.textContent
