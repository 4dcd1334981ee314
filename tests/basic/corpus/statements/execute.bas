' Execute runs code text at the page's top level; the text is JavaScript
'> 42
'> 7
'> SyntaxError
Dim code
Execute "var answer = 6 * 7"
Print answer
code = "answer = 7"
Execute(code)
Print answer
Try
  Execute "this is not code"
Catch e
  Print e.name
End Try
