// CPU features on POSIX: glibc's view on x86-64 (read in C by
// cpu_features-glibc.c, whatever the C++ compiler), which honours the
// glibc.cpu.hwcaps tunable; the compiler's check with other C libraries;
// none on other CPUs (the kernels then take their portable paths).
#include "host/cpu_features.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__x86_64__) && defined(__GLIBC__)
extern "C" {
bool gwt_glibc_ssse3();
bool gwt_glibc_pclmul();
bool gwt_glibc_popcnt();
bool gwt_glibc_bmi();
bool gwt_glibc_avx2();
bool gwt_glibc_avx512f();
bool gwt_glibc_avx512bw();
bool gwt_glibc_vpclmulqdq();
}
#endif

bool cpu_has(cpu_feature feature) {
#if defined(__x86_64__) && defined(__GLIBC__)
  switch (feature) {
    case cpu_feature::ssse3:
      return gwt_glibc_ssse3();
    case cpu_feature::pclmul:
      return gwt_glibc_pclmul();
    case cpu_feature::popcnt:
      return gwt_glibc_popcnt();
    case cpu_feature::bmi:
      return gwt_glibc_bmi();
    case cpu_feature::avx2:
      return gwt_glibc_avx2();
    case cpu_feature::avx512f:
      return gwt_glibc_avx512f();
    case cpu_feature::avx512bw:
      return gwt_glibc_avx512bw();
    case cpu_feature::vpclmulqdq:
      return gwt_glibc_vpclmulqdq();
  }
  return false;
#else
  return cpu_supports(feature);
#endif
}
