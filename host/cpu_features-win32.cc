// CPU features on Windows: the compiler's check, which asks the CPU.
#include "host/cpu_features.h"

bool cpu_has(cpu_feature feature) {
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
}
