/* SPDX-License-Identifier: MIT */
/* boot: count down into memory */
unsigned char *const port = (unsigned char *)0x2000;
void main(void) {
  unsigned char a;
  for (a = 5; a != 0; --a) *port = a;
}
