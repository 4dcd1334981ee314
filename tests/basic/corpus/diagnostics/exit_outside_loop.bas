' Exit For outside a For
'! error Line 3: 'Exit For' outside a For loop
Exit For
