' Snackbar shows a brief message; without a page it is a notice, not output beside what Print writes
'> before
'> after
Print "before"
Snackbar "Saved " & 3 & " rows"
Print "after"
