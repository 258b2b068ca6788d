// SPDX-License-Identifier: MIT
#pragma once

// HEXCONV_ADDRESS_SANITIZER is defined in builds with AddressSanitizer: gcc says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HEXCONV_ADDRESS_SANITIZER 1  // NOLINT(cppcoreguidelines-macro-usage)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEXCONV_ADDRESS_SANITIZER 1  // NOLINT(cppcoreguidelines-macro-usage)
#endif
#endif
