' Chain sends the page to another application's address; addresses that would run code are refused
'! navigates other/index.html
'! navigates https://example.invalid/app/?from=shop
'> 5
'> 5
Dim target
Chain "other/index.html"
target = "https://example.invalid/app/"
Chain target & "?from=shop"
Try
  Chain "javascript:alert(1)"
Catch e
  Print e.number
End Try
Try
  Chain " JAVA" & vbTab & "SCRIPT:alert(1)"
Catch e
  Print e.number
End Try
