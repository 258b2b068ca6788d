// SPDX-License-Identifier: MIT
// srecconv: a byte listing on standard input to Motorola S-records on standard output.

#include "core/output_stream.h"
#include "core/run_filter.h"
#include "platform/standard_system.h"
#include "srec/s_record_writer.h"

int main() {
  hexconv::System& system = hexconv::OpenStandardSystem();
  hexconv::OutputStream output(system);
  hexconv::SRecordWriter writer(output);
  hexconv::RunFilter(system, output, writer);
}
