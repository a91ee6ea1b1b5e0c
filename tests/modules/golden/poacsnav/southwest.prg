FXSA 
Ilha Sul  
W  0* 15.00
S 12* 45.00

SLV  
SALVO      V114.95
W  0* 3.75
S 12* 30.00

TOC
Top of climb
W  0* 0.00
S 12* 15.00

XS   
Xavier Sul N375.0
E  0* 26.25
S 11* 3.75

ABUDO
UA560     
E  0* 30.00
S  0* 0.00

BEKOS
UA560     
E  0* 48.75
N  0* 56.25

NoNam
NoName    , FIX
W  1* 7.50
N  1* 30.00

St. M
St. Mary Hill, INTX
W  2* 22.50
N  2* 15.00

TOC/BOD
Top of Climb/Begin of Descent
W  3* 30.00
N  3* 3.75

BOD
Begin of Descent
W  4* 15.00
N  4* 0.00

KOBAL
KOBAL     , FIX
W  4* 45.00
N  4* 30.00

IXN  
ILS 27     ILS:110.30
W  5* 0.00
N  4* 45.00

FXNA 
Ilha Norte
W  5* 18.75
N  5* 7.50

