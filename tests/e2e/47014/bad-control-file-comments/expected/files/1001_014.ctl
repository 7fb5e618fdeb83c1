[Institution]
OSKEID=1001

[Data]
Format=csv
RecordType=47014

[Control]
Transaction=Create
Checksum=119
NumberOfRecords=1
AutoControl=True

[Contact]
Fax=
Email=
Name=
Telephone=

