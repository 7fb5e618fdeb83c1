[Institution]
OSKEID=../x

[Data]
Format=csv
RecordType=47014

[Control]
Transaction=Create
Checksum=32
NumberOfRecords=1
AutoControl=True

[Contact]
Fax=
Email=
Name=
Telephone=

