// The compiler's check of the CPU's features (CPUID), for the hosts whose
// C library does not say.
#include "host/cpu_features.h"

bool cpu_supports(cpu_feature feature) {
#if defined(__x86_64__)
  // Asked in a static initializer (nodechk's scan), before the compiler's
  // own start-up code may have run: it asks the CPU once.
  __builtin_cpu_init();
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
