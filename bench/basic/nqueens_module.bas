' The n-queens puzzle counted without procedures: every line outside any
' Sub or Function, backtracking with an array of the queens' columns.
Const LAST = 12
Dim queens(15)
Dim n, row, col, r, ok, solutions
For n = 1 To LAST
  solutions = 0
  row = 0
  queens(0) = -1
  Do While row >= 0
    col = queens(row) + 1
    ok = False
    Do While col < n And Not ok
      ok = True
      For r = 0 To row - 1
        If queens(r) = col Or Abs(queens(r) - col) = row - r Then
          ok = False
          Exit For
        End If
      Next
      If Not ok Then col = col + 1
    Loop
    If ok Then
      queens(row) = col
      If row = n - 1 Then
        solutions = solutions + 1
      Else
        row = row + 1
        queens(row) = -1
      End If
    Else
      row = row - 1
    End If
  Loop
  Print n & " queens: " & solutions & " solutions"
Next
