#include "core/VectorState.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {
__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}
}  // namespace

void ClearUpperVectorState() {
    // Only where the instruction exists: a processor without AVX has no upper halves to clear.
    static const bool hasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (hasAvx) ZeroUpper();
}

#else

void ClearUpperVectorState() {}

#endif
