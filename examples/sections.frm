; sections.frm - which lines are printed, and in which order.
SHOW=12; SHOW and BULL are checked but change nothing on the screen
BULL=NEWS.TXT
[ header_begin ]
[2JHeader: printed once, before any caller is loaded.
[USER]
Caller line 1 of @NAME(20) logged in @LOGIN_TIME(:)
Caller line 2 of @NAME(20)
[HEADER_END]
Footer: printed once at the end.
Each caller on line gets the ONLINE line once for every caller line.
[SKIP]
Nothing from the [SKIP] line on is printed.
ONLINE=Online now: @NAME(20) since @LOGIN_TIME(:)
