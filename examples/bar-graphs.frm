; bar-graphs.frm - percentages and bar graphs with $PERCENT(.
[HEADER_BEGIN]
[2JTwo arguments, total and part: the percentage, right-aligned in 3 columns
  1 of 3 is $PERCENT(3,1) %, 1 of 8 is $percent(8,1) % (halves round up)
  a total of 0 counts as 1: $PERCENT(0,5) %

Five arguments, total, part, fill, empty and width: a bar
  50 of 100  [$PERCENT(100,50,219,176,20)]
  97 of 100  [$PERCENT(100,97,219,176,20)]
   0 of 100  [$PERCENT(100,0,219,176,20)]
  3 of 4     [$PERCENT(4,3,178,250,40)]
  150 of 100 [$PERCENT(100,150,219,176,20)] (longer than its width)

Macros as arguments: right-aligned values read as numbers
  new users  [$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)] $percent(@TOTAL_USERS(3),@NEW_USERS(3)) %
  minutes    [$PERCENT(60,@TOTAL_MIN(0),219,176,20)] $percent(60,@TOTAL_MIN(0)) % of an hour

Several functions in one line: write them in small letters and every one is
replaced (five in a line at most; of two in capitals only the first is):
  $percent(2,1) and $percent(2,1)
[USER]
[HEADER_END]
[SKIP]
