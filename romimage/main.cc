// SPDX-License-Identifier: MIT
// romimage: makes a listing into the images that an EPROM programmer burns.

#include "romimage/romimage.h"

#ifdef _WIN32
// The C runtime starts the program here (-municode), with the arguments in UTF-16 as the user
// typed them, not in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return hexconv::romimage::RunRomimage(hexconv::OpenStandardHost(argc, argv));
}
#else
int main(int argc, char** argv) {
  return hexconv::romimage::RunRomimage(hexconv::OpenStandardHost(argc, argv));
}
#endif
