[HEADER_BEGIN]
[1;33mRecent callers of the day[0m
[USER]
[36m@NAME(20)[0m @LOGIN_TIME(:)-@LOGOUT_TIME(:)  node @NODE(2)
[HEADER_END]
Callers today: @TOTAL_USERS(3)
[SKIP]
ONLINE=[32m@NAME(20)[0m on line since @LOGIN_TIME(:)
