/* glibc's view of the x86-64 CPU's features (sys/platform/x86.h), read in
   C: the header's inline functions return _Bool, which C++ compilers other
   than g++ refuse.  glibc found the features out at start-up, and takes
   out those that the tunable glibc.cpu.hwcaps masks
   (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX2 runs the narrower
   kernels on a CPU that has the wider ones).  Compiled on every POSIX
   host; empty where the C library is not glibc or the CPU not x86-64. */
#include <stdbool.h>
#include <stdlib.h> /* defines __GLIBC__ where the C library is glibc */

#if defined(__x86_64__) && defined(__GLIBC__)
#include <sys/platform/x86.h>

bool gwt_glibc_ssse3(void) {
  return CPU_FEATURE_ACTIVE(SSSE3);
}
bool gwt_glibc_pclmul(void) {
  return CPU_FEATURE_ACTIVE(PCLMULQDQ);
}
bool gwt_glibc_popcnt(void) {
  return CPU_FEATURE_ACTIVE(POPCNT);
}
bool gwt_glibc_bmi(void) {
  return CPU_FEATURE_ACTIVE(BMI1);
}
bool gwt_glibc_avx2(void) {
  return CPU_FEATURE_ACTIVE(AVX2);
}
bool gwt_glibc_avx512f(void) {
  return CPU_FEATURE_ACTIVE(AVX512F);
}
bool gwt_glibc_avx512bw(void) {
  return CPU_FEATURE_ACTIVE(AVX512BW);
}
bool gwt_glibc_vpclmulqdq(void) {
  return CPU_FEATURE_ACTIVE(VPCLMULQDQ);
}
#endif
