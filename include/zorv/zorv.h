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

/* Releases what zorv_generate_vxl handed back; accepts NULL. */
void zorv_free(void* data);

#ifdef __cplusplus
}
#endif

#endif
