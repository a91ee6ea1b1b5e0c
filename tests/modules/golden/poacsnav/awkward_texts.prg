ÉTÉ  
Café été  
E  2* 0.00
N  1* 0.00

A:B|C
Say "Hi"; A,B|C:D, INTX
E  4* 0.00
N  3* 0.00

X,Y"Z
U,A"1     
E  6* 0.00
N  5* 0.00

BRÉ  
Pré Ferré 
E  8* 0.00
N  7* 0.00

