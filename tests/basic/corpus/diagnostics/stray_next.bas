' A Next that closes nothing
'! error Line 3: 'Next' without a matching opening statement
Next
