; Control file for institution 1001
; [Contact]
; Name=A. Officer
# Telephone=0123 456789
;
