' Snackbar shows a brief message; without a page it goes to the console
'> Saved 3 rows
Snackbar "Saved " & 3 & " rows"
