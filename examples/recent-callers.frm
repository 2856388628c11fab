drawn rows 1 to 17: one screen row a template line from line 5
list area: rows 5 to 14; callers it holds: 10; rows a caller: 1
ONLINE=[u[0m[3C[1m@NAME(22)[2C[32m@NODE(3)[6C[0;36m@LOGIN_TIME(:)[10C@LOGOUT_TIME(:)[11C[1;35m@SPEED[u[0m[B[s[H
[HEADER_BEGIN]
[0m[2J[H[34mздддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддд©[1H
Ё[1;36m  The Quiet Board[C[0mЗ the day's callers[17C[1;33m          [20D@DAY.@MONTH.@YEAR(4)[17C     [10D@HOUR:@MIN[7C[0;34mЁ[2H
цдддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддд╢[3H
Ё[36m  Caller                  Node     On             Off             Speed[7C[34mЁ[4H
Ё[0;1m                          [32m         [0;36m                               [1;35m      [6C[0;34mЁ[5H
Ё[78CЁ[6H
Ё[78CЁ[7H
Ё[78CЁ[8H
Ё[78CЁ[9H
Ё[78CЁ[10H
Ё[78CЁ[11H
Ё[78CЁ[12H
Ё[78CЁ[13H
Ё[78CЁ[14H[5H[s
[USER]
[u[0m[3C[1m@NAME(22)[2C[32m@NODE(3)[6C[0;36m@LOGIN_TIME(:)[10C@LOGOUT_TIME(:)[11C[1;35m@SPEED[u[0m[B[s[H
[HEADER_END]
[0m[15H[K[16H[K[17H[K[18H[K[19H[K[20H[K[21H[K[22H[K[23H[K[24H[K[25H[K[14H
[34mцдддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддд╢[15H
Ё[2C[0mCallers today[4C[1m            [15D@TOTAL_USERS(3)[15C[0mnew   [1m           [13D@NEW_USERS(2)[14C[0mon line now [1;33m@NAME(11)[C[0;34mЁ[16H
юдддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддды[17H
