' JavaScript's own globals are reachable from BASIC in their own spelling
'> 42
'> a%20b
'> 7
'> [1,2]
'> yes
'> logged
Print parseInt("42px")
Print encodeURIComponent("a b")
Print Math.max(3, 7)
Print JSON.stringify(Array(1, 2))
If isNaN(parseFloat("x")) Then Print "yes"
console.log "logged"
