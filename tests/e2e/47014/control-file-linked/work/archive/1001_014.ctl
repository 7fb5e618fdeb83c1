; written by hand
[Institution]
OSKEID=1001

[Contact]
Name=A. Officer
Telephone=0123 456789
Email=officer@example.ac.uk

[Control]
Transaction=Amend
