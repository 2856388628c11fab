; width-rules.frm - how macros fit their values to a width.
[HEADER_BEGIN]
[2JThe header sees no caller yet: [@NAME(10)] [@NODE(3)] [@LOGIN_TIME(:)]
Today @DAY.@MONTH.@YEAR(4) (@YEAR(0) with width 0) at @HOUR:@MIN

[USER]
Caller |@NAME(20)|@NAME(12)|@NAME(8)|@NAME(5)|@NAME(2)|
  first |@FIRST_NAME(8)|@FIRST_NAME(0)| last |@LAST_NAME(3)| who |@WHOTEXT(10)| calls @TIMES_ON
  node |@NODE(3)|@NODE(0)| speed |@SPEED| new |@NEWU(42,32)| on @LOGIN_DAY/@LOGIN_MONTH/@LOGIN_YEAR(0)
  login @LOGIN_TIME(:) logout @LOGOUT_TIME( h ) for @ONLINE_MIN min (@ONLINE_TIME(:))
[HEADER_END]

The footer sees the caller loaded last: @NAME(20)|
Totals |@TOTAL_USERS(3)|@NEW_USERS(0)|@TOTAL_MIN(5)| time @TOTAL_TIME(:)
[SKIP]
ONLINE=Online |@NAME(20)|@NAME(12)|@NAME(8)| node @NODE(3) |@SPEED| new |@NEWU(42,32)|
