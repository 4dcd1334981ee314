' The default button of each MsgBox style is its answer without a browser
'> q1
'> 1
'> q2
'> 2
'> q3
'> 4
'> q4
'> 4
Print MsgBox("q1", vbOKCancel + vbQuestion)
Print MsgBox("q2", vbYesNoCancel + vbDefaultButton3)
Print MsgBox("q3", vbAbortRetryIgnore + vbDefaultButton2 + vbCritical)
Print MsgBox("q4", vbRetryCancel + vbExclamation)
