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
#elif defined(__x86_64__)
  switch (feature) {
    case cpu_feature::ssse3:
      return __builtin_cpu_supports("ssse3") != 0;
    case cpu_feature::pclmul:
      return __builtin_cpu_supports("pclmul") != 0;
    case cpu_feature::popcnt:
      return __builtin_cpu_supports("popcnt") != 0;
    case cpu_feature::bmi:
      return __builtin_cpu_supports("bmi") != 0;
    case cpu_feature::avx2:
      return __builtin_cpu_supports("avx2") != 0;
    case cpu_feature::avx512f:
      return __builtin_cpu_supports("avx512f") != 0;
    case cpu_feature::avx512bw:
      return __builtin_cpu_supports("avx512bw") != 0;
    case cpu_feature::vpclmulqdq:
      return __builtin_cpu_supports("vpclmulqdq") != 0;
  }
  return false;
#else
  (void)feature;
  return false;
#endif
}
