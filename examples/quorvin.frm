; quorvin.frm - the recent callers screen of the board.
; Lines before [HEADER_BEGIN] and from [SKIP] on are never printed: notes go there.
[HEADER_BEGIN]
[44;2J[0;44;1;36mษออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
[0;44;1;36mบ[1;31m  Recent callers of the day                              [1;33m@DAY.@MONTH.@YEAR(4)  @HOUR:@MIN  [0;44;1;36mบ
[0;44;1;36mศออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ

[0;44;1;36mษออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
[0;44;1;36mบ[0;44;37m[1;37m Name                 In    Out   Node Speed New Who                        [0;44;1;36mบ
[0;44;1;36mฬออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออน
[USER]
[0;44;1;36mบ[0;44;37m @NAME(20) @LOGIN_TIME(:) @LOGOUT_TIME(:) @NODE(4) @SPEED  @NEWU(42,32)  @WHOTEXT(20)       [0;44;1;36mบ
[HEADER_END]
[0;44;1;36mศออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ

[0;44;37m  Callers today @TOTAL_USERS(3)    new users @NEW_USERS(3)    minutes on line @TOTAL_MIN(4) (@TOTAL_TIME(:) h)

  New users    [1;33m$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)[0;44;37m $percent(@TOTAL_USERS(3),@NEW_USERS(3)) %
  Hour used    [1;33m$PERCENT(60,@TOTAL_MIN(4),219,176,20)[0;44;37m $percent(60,@TOTAL_MIN(4)) %
  Day gone by  [1;33m$PERCENT(24,@HOUR,219,176,20)[0;44;37m $percent(24,@HOUR) %

  * marks a new user.  Last on line: @NAME(20)
[SKIP]
; The line printed for each caller who is still on line:
ONLINE=[0;44;1;36mบ[0;44;37m [1;32m@NAME(20)[0;44;37m @LOGIN_TIME(:) [1;32m[5mONLINE[0;44;37m @NODE(3) @SPEED  @NEWU(42,32)  @WHOTEXT(20)       [0;44;1;36mบ
