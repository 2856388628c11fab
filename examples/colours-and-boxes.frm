; colours-and-boxes.frm - ANSI colours, attributes, boxes and cursor moves.
; ESC[2J clears the banner and homes the cursor; ESC[44;2J would clear to blue.
[HEADER_BEGIN]
[2J[1;37mColours[0m  (ESC[3xm normal, ESC[1;3xm bright, ESC[5m blinks)
 [31mred [32mgreen [33mbrown [34mblue [35mmagenta [36mcyan [37mgrey[0m
 [1;31mred [32mgreen [33myellow [34mblue [35mmagenta [36mcyan [37mwhite[0m
 [41;37m white on red [0m [5;33mblinking yellow[0m [1;5;37;44m bright blinking [0m

[1;36mษออออออออออออออออออออออออออออออป  ฺฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฟ
บ[0m double lines: C9 CD BB       [1;36mบ  ณ[0m single lines: DA C4 BF       [1;36mณ
บ[0m BA at the sides, C8 BC below [1;36mบ  ณ[0m B3 at the sides, C0 D9 below [1;36mณ
ศออออออออออออออออออออออออออออออผ  ภฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤฤู[0m
Shades ฐฐฐ ฑฑฑ ฒฒฒ ÛÛÛ   halves ÜÜÜ ฿฿฿

Cursor moves: [s[40Cafter ESC[40C[u<- back at ESC[s by ESC[u
[14;50HESC[14;50H put this here
[15;1HTabs:	col 8	col 16	col 24
ESC[K clears to the end of the row:[sxxxxxxxxxx[u[K
[USER]
[HEADER_END]
[SKIP]
