// KORVA_ADDRESS_SANITIZER is 1 when the build runs under AddressSanitizer, on either compiler:
// GCC announces it with __SANITIZE_ADDRESS__, clang (before 17) only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KORVA_ADDRESS_SANITIZER
#define KORVA_ADDRESS_SANITIZER 0
#endif
