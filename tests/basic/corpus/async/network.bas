' Ajax with callbacks and GetJSON reach a server asynchronously; Eval runs JavaScript text
'! server
'> 3
'> POST a=1
'> a b
'> failed 404
Sub Posted(text, req)
  Print text
  GetJSON ServerUrl & "/data.json", "", GetRef("Loaded")
End Sub
Sub Loaded(data)
  Print Join(data.items, " ")
  Ajax ServerUrl & "/missing", "GET", "", GetRef("Posted"), GetRef("Failed")
End Sub
Sub Failed(req)
  Print "failed " & req.status
End Sub
Print Eval("1 + 2")
Ajax ServerUrl & "/echo", "POST", "a=1", GetRef("Posted")
