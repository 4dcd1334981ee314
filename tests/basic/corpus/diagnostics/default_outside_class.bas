' Default names a member of a Class: a Default Function outside any Class is the error of its line
'! error Line 3: 'Default' names a member of a Class; 'Total' is no member
Public Default Function Total()
  Total = 1
End Function
