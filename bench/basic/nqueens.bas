' The n-queens puzzle: how many ways n queens stand on an n by n board
' without attacking each other, counted by backtracking for n = 1 to LAST.
Const LAST = 12
Dim queens(15)
Dim solutions

Function IsSafe(row, col)
  Dim r
  IsSafe = True
  For r = 0 To row - 1
    If queens(r) = col Or Abs(queens(r) - col) = row - r Then
      IsSafe = False
      Exit Function
    End If
  Next
End Function

Sub PlaceQueen(row, size)
  Dim col
  If row = size Then
    solutions = solutions + 1
    Exit Sub
  End If
  For col = 0 To size - 1
    If IsSafe(row, col) Then
      queens(row) = col
      PlaceQueen row + 1, size
    End If
  Next
End Sub

Dim n
For n = 1 To LAST
  solutions = 0
  PlaceQueen 0, n
  Print n & " queens: " & solutions & " solutions"
Next
