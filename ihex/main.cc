// SPDX-License-Identifier: MIT
// ihexconv: a byte listing on standard input to Intel HEX on standard output.

#include "core/run_filter.h"
#include "ihex/intel_hex_writer.h"
#include "platform/standard_system.h"

int main() { hexconv::RunFilter<hexconv::IntelHexWriter>(hexconv::OpenStandardSystem()); }
