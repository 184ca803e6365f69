/* Compiled as strict C99: the C header must need nothing of C++. */
#include <zorv/zorv.h>

int zorv_header_compiles_as_c99(void) {
  int (*generate)(int32_t, unsigned, unsigned char**, size_t*) = zorv_generate_vxl;
  void (*release)(void*) = zorv_free;
  return generate != 0 && release != 0 && ZORV_START_REGIONS == 1u;
}
