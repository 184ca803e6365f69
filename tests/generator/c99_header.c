/* Compiled as strict C99: the C header must need nothing of C++. */
#include <zorv/zorv.h>

/* Assigns each C call to a pointer of the exact type expected, so a changed signature shows when
   this is compiled, and fills the settings by position, so a moved fort_side breaks the check for
   2. The result 1 is what HeaderCompilesAsC99 expects. */
int zorv_header_compiles_as_c99(void) {
  int (*generate)(int32_t, unsigned, unsigned char**, size_t*) = zorv_generate_vxl;
  int (*generate_with)(int32_t, const zorv_settings*, unsigned char**, size_t*) = zorv_generate_vxl_with;
  int (*set)(zorv_settings*, const char*, const char*, char*, size_t) = zorv_set_setting;
  int (*check)(const zorv_settings*, char*, size_t) = zorv_check_settings;
  void (*defaults)(zorv_settings*) = zorv_default_settings;
  void (*release)(void*) = zorv_free;
  zorv_settings settings = {ZORV_START_REGIONS, ZORV_FORT_NORTH, 2.0, 0.5, 1, 6};
  return generate != 0 && generate_with != 0 && set != 0 && check != 0 && defaults != 0 && release != 0 &&
         ZORV_START_REGIONS == 1u && settings.fort_side == 2 && ZORV_FORT_EAST == 0 && ZORV_FORT_WEST == 1 &&
         ZORV_FORT_SOUTH == 3;
}
