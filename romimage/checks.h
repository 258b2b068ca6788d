// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "checksum/check_text.h"

namespace hexconv::romimage {

// A --checksum's text is read by checksum/check_text.h, which hexcmp's --check shares.
using checksum::AddressRange;
using checksum::Check;
using checksum::NamedSum;
using checksum::ReadCheck;
using checksum::ReadSum;
using checksum::ReadSums;

/// Works `check` on `image`, the bytes from CPU address `base`: stores its value at its
/// address, or balances the byte there. Empty, or what the image does not allow, in which
/// case the image is as it was.
std::string WorkCheck(const Check& check, std::uint16_t base, std::span<std::uint8_t> image);

}  // namespace hexconv::romimage
