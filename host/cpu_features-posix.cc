// CPU features on POSIX: glibc's view on x86-64 (sys/platform/x86.h), the
// compiler's check with other C libraries and with clang (whose C++ does
// not take that C header's _Bool), none on other CPUs (the kernels then
// take their portable paths).
#include "host/cpu_features.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
#include <sys/platform/x86.h>
#endif

bool cpu_has(cpu_feature feature) {
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
  switch (feature) {
    case cpu_feature::ssse3:
      return CPU_FEATURE_ACTIVE(SSSE3);
    case cpu_feature::pclmul:
      return CPU_FEATURE_ACTIVE(PCLMULQDQ);
    case cpu_feature::popcnt:
      return CPU_FEATURE_ACTIVE(POPCNT);
    case cpu_feature::bmi:
      return CPU_FEATURE_ACTIVE(BMI1);
    case cpu_feature::avx2:
      return CPU_FEATURE_ACTIVE(AVX2);
    case cpu_feature::avx512f:
      return CPU_FEATURE_ACTIVE(AVX512F);
    case cpu_feature::avx512bw:
      return CPU_FEATURE_ACTIVE(AVX512BW);
    case cpu_feature::vpclmulqdq:
      return CPU_FEATURE_ACTIVE(VPCLMULQDQ);
  }
  return false;
#else
  return cpu_supports(feature);
#endif
}
