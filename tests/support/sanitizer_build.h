// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose
// shadow memory needs terabytes of address space: no small address-space
// limit can be set then.
#pragma once

namespace fennimarch::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerShadowMemory = true;
#else
inline constexpr bool kSanitizerShadowMemory = false;
#endif
#else
inline constexpr bool kSanitizerShadowMemory = false;
#endif

}  // namespace fennimarch::testing

#define SKIP_UNDER_SANITIZER_SHADOW_MEMORY()                                                    \
    if (::fennimarch::testing::kSanitizerShadowMemory)                                          \
    GTEST_SKIP() << "the sanitizer's shadow memory needs terabytes of address space: no small " \
                    "address-space limit can be set under it"
