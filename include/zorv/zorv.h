/* The generator as a C library: one call makes the VXL file of a seed in memory. */
#ifndef ZORV_ZORV_H
#define ZORV_ZORV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Paints the outlines of the two start regions, as zorvgen -d does. */
#define ZORV_START_REGIONS 1u

/* Generates the map of seed and hands back the bytes of its VXL file in *data
   (*size bytes), to be released with zorv_free. Returns 0, or an errno value
   (ENOMEM) with *data set to NULL and *size to 0. */
int zorv_generate_vxl(int32_t seed, unsigned flags, unsigned char** data, size_t* size);

/* Releases bytes handed out by zorv_generate_vxl; accepts NULL. */
void zorv_free(void* data);

#ifdef __cplusplus
}
#endif

#endif
