// CPU features on Windows: the compiler's check, which asks the CPU.
#include "host/cpu_features.h"

bool cpu_has(cpu_feature feature) {
  return cpu_supports(feature);
}
