' A Class without End Class
'! error Line 3: 'Class' without 'End Class'
Class Foo
  Public X
