' With gives its object to the leading-point members, nested With too
'> 13 110
'> w
Class Acc
  Public Total
  Public Label
  Sub Add(n)
    Total = Total + n
  End Sub
End Class
Dim o, p
Set o = New Acc : o.Total = 10
Set p = New Acc : p.Total = 10
With o
  .Add 3
  With p
    .Add 100
  End With
  .Label = "w"
End With
Print o.Total & " " & p.Total
Print o.Label
