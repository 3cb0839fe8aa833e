// Which instructions the CPU and the system let the program use, for the
// kernels that pick the widest vectors at run time (the CRC, the nodelist
// reader).  On Linux the C library has found out already at start-up, so
// asking costs nothing: the compiler's own check (__builtin_cpu_supports)
// would run CPUID again at every start, which a virtual machine makes
// slow.  glibc also leaves out the features that its tunable masks
// (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX2): the tests
// run the narrower kernels that way.
#ifndef HOST_CPU_FEATURES_H
#define HOST_CPU_FEATURES_H

enum class cpu_feature {
  ssse3,
  pclmul,
  popcnt,
  bmi,
  avx2,
  avx512f,
  avx512bw,
  vpclmulqdq,
};

// True when the feature can be used (the CPU has it and, for the vector
// registers, the system saves them).
bool cpu_has(cpu_feature feature);

// The compiler's own check (CPUID at its first call): what cpu_has asks
// where the C library does not know.
bool cpu_supports(cpu_feature feature);

#endif
