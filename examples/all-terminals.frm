; all-terminals.frm - a recent-callers screen that every caller's terminal draws as the board
; does: the colour set apart from the clearing, which ESC[H follows; rows of at most 79
; columns and at most 24 rows; plain ASCII; no bold (VTE draws it darker) and no blink (PuTTY
; draws it as a background). quorvin-render --check finds nothing in it.
[HEADER_BEGIN]
[0;44;37m[2J[H+-----------------------------------------------------------------------------+
|  [33mRecent callers of the day[37m                             @DAY.@MONTH.@YEAR(4)  @HOUR:@MIN   |
+-----------------------------------------------------------------------------+
| Name                 In    Out   Node Speed  Who
+-----------------------------------------------------------------------------+
[USER]
| @NAME(20) @LOGIN_TIME(:) @LOGOUT_TIME(:) @NODE(3) @SPEED @WHOTEXT(20)
[HEADER_END]
+-----------------------------------------------------------------------------+

  Callers today @TOTAL_USERS(3)    new users @NEW_USERS(3)    minutes on line @TOTAL_MIN(4)
  New users    [36m$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),35,46,20)[37m $percent(@TOTAL_USERS(3),@NEW_USERS(3)) %
[SKIP]
ONLINE=| [32m@NAME(20)[37m @LOGIN_TIME(:) on line @NODE(3) @SPEED @WHOTEXT(20)
