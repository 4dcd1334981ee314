' A word of the tables that means nothing in a running application is an error of its line, not a call that fails later
'! error Line 4: 'serverStorage' has no meaning
x = 1
serverStorage.setItem "k", "v"
