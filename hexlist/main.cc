// SPDX-License-Identifier: MIT
// hexlist: reads Intel HEX and S-record files, or binaries, back into a byte listing.

#include "hexlist/hexlist.h"

#ifdef _WIN32
// The C runtime starts the program here (-municode), with the arguments in UTF-16 as the user
// typed them, not in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return hexconv::hexlist::RunHexlist(hexconv::OpenStandardHost(argc, argv));
}
#else
int main(int argc, char** argv) {
  return hexconv::hexlist::RunHexlist(hexconv::OpenStandardHost(argc, argv));
}
#endif
