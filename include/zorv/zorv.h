/* The zorv map generator's C interface, for bindings and the browser build.
 * Compiles as C99 and as C++. */
#ifndef ZORV_ZORV_H
#define ZORV_ZORV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Paints the outlines of the two start regions (zorvgen's -d). */
#define ZORV_START_REGIONS 1u

/* Makes the map of a seed and hands back its VXL file: *data points to *size
 * bytes, to be released with zorv_free. Returns 0, or an errno value such as
 * ENOMEM (or EINVAL for unknown flags or null pointers) with *data left NULL
 * and *size 0. Safe to call from several threads at once. */
int zorv_generate_vxl(int32_t seed, unsigned flags, unsigned char** data, size_t* size);

/* The side of the map the fort stands on (zorv_settings.fort_side). */
#define ZORV_FORT_EAST 0
#define ZORV_FORT_WEST 1
#define ZORV_FORT_NORTH 2
#define ZORV_FORT_SOUTH 3

/* Settings for maps that differ more than seeds do; zorv_default_settings
 * gives the seed's usual map. See the C++ Options for what each one does. */
typedef struct zorv_settings {
  unsigned flags;  /* ZORV_START_REGIONS or 0 */
  int fort_side;   /* ZORV_FORT_EAST (default), _WEST, _NORTH or _SOUTH */
  double relief;   /* 0.25 to 4, default 1 */
  double trees;    /* 0 to 3, default 1 */
  int no_fort;     /* nonzero leaves the fort out; default 0 */
  int sea;         /* 0 to 32, default 0 (since 0.3.0) */
} zorv_settings;

/* Fills *settings with the defaults; accepts NULL. */
void zorv_default_settings(zorv_settings* settings);

/* Sets one setting from its text, as the command-line tools read it: name is
 * "fort" (east, west, north or south), "relief", "trees", "sea" or "no-fort"
 * (true or false). Returns 0, or EINVAL with *settings unchanged and a message naming
 * the setting and its range written into message (at most capacity bytes,
 * always terminated; message may be NULL when capacity is 0). */
int zorv_set_setting(zorv_settings* settings, const char* name, const char* text, char* message, size_t capacity);

/* Returns 0 if every setting is in range, or EINVAL with a message written as
 * zorv_set_setting writes it. */
int zorv_check_settings(const zorv_settings* settings, char* message, size_t capacity);

/* zorv_generate_vxl with settings: a NULL settings pointer, or settings out of
 * range or with unknown flags, give EINVAL. */
int zorv_generate_vxl_with(int32_t seed, const zorv_settings* settings, unsigned char** data, size_t* size);

/* Releases what zorv_generate_vxl handed back; accepts NULL. */
void zorv_free(void* data);

#ifdef __cplusplus
}
#endif

#endif
