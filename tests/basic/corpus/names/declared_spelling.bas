' Names are the same whatever their letter case; they keep the spelling of their declaration
'> 4
'> Total
'> 9
Dim TotalCount
totalcount = 3
TOTALCOUNT = totalCount + 1
Print TotalCount
Function ShowName()
  ShowName = "Total"
End Function
Print SHOWNAME()
Sub SetIt(v)
  TotalCount = V
End Sub
setit 9
Print totalcount
