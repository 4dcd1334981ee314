' A line goes on after "_" right behind an operator, a comma or a quote; a name that ends in "_" does not continue
'> ab
'> 1-2-3
'> 10
'> 7
x = "a" &_
  "b"
Print x
Print Join(Array(1,_
  2,_
  3), "-")
Print 4 +_
  6
total_ = 7
Print total_
