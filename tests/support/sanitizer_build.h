// Whether this build runs under AddressSanitizer, whose shadow memory needs
// terabytes of address space: no small address-space limit can be set then.
#pragma once

namespace fennimarch::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace fennimarch::testing

#define SKIP_UNDER_ADDRESS_SANITIZER()                                                             \
    if (::fennimarch::testing::kAddressSanitizer)                                                   \
    GTEST_SKIP() << "AddressSanitizer's shadow memory needs terabytes of address space: no small " \
                    "address-space limit can be set under it"
