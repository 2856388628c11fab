; template-error.frm - a line that begins with SHOW, BULL or ONLINE, in any case
; and in any section, is a directive. Line 5 begins with ONLINE and a colon,
; so the preview stops with the two error lines instead of the report.
[HEADER_BEGIN]
Online: @TOTAL_USERS(0) callers
[USER]
@NAME(20)
[HEADER_END]
