// SPDX-License-Identifier: MIT
// lstcheck: tells what byte listings give to ihexconv and srecconv, and warns of the slips.

#include "lstcheck/lstcheck.h"

#ifdef _WIN32
// The C runtime starts the program here (-municode), with the arguments in UTF-16 as the user
// typed them, not in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return hexconv::lstcheck::RunLstcheck(hexconv::OpenStandardHost(argc, argv));
}
#else
int main(int argc, char** argv) {
  return hexconv::lstcheck::RunLstcheck(hexconv::OpenStandardHost(argc, argv));
}
#endif
