// SPDX-License-Identifier: MIT
// ihexconv: a byte listing on standard input to Intel HEX on standard output.

#include "core/output_stream.h"
#include "core/run_filter.h"
#include "ihex/intel_hex_writer.h"
#include "platform/standard_system.h"

int main() {
  hexconv::System& system = hexconv::OpenStandardSystem();
  hexconv::OutputStream output(system);
  hexconv::IntelHexWriter writer(output);
  hexconv::RunFilter(system, output, writer);
}
