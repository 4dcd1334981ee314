' Throw without a value outside a Catch has nothing to raise
'! error Line 3: 'Throw' without a value outside a Catch
Throw
