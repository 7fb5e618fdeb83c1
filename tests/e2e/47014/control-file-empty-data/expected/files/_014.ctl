[Institution]
OSKEID=

[Data]
Format=csv
RecordType=47014

[Control]
Transaction=Create
Checksum=0
NumberOfRecords=0
AutoControl=True

[Contact]
Fax=
Email=
Name=
Telephone=

