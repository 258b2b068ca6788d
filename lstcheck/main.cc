// SPDX-License-Identifier: MIT
// lstcheck: tells what byte listings give to ihexconv and srecconv, and warns of the slips.

#include "lstcheck/host.h"

int main(int argc, char** argv) {
  return hexconv::lstcheck::RunLstcheck(hexconv::lstcheck::OpenStandardHost(argc, argv));
}
