[Control]
Checksum=119
Transaction=Amend
NumberOfRecords=1
AutoControl=True

[Contact]
Fax=
Email=officer@example.ac.uk
Telephone=0123 456789
Name=A. Officer

[Institution]
OSKEID=1001

[Data]
Format=csv
RecordType=47014

