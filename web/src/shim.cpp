// TEMPORARY: the C interface of include/zorv/zorv.h over the generator's
// global arrays, so that the page works before the library exists. Replace
// this file by the library's own zorv_generate_vxl when it lands; nothing
// else in web/ reaches into the generator.
#include <cerrno>
#include <cstring>
#include <new>

#include "app/generate.h"
#include "map/map.h"
#include "map/vxl_encoder.h"
#include "random/random.h"
#include "zorv/zorv.h"

extern "C" int zorv_generate_vxl(int32_t seed, unsigned flags, unsigned char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  // The arrays outlive a map: start every map from the all-air state a fresh
  // zorvgen process starts from.
  std::memset(solid_map, 0, sizeof solid_map);
  std::memset(color_map, 0, sizeof color_map);
  rand_seed(static_cast<uint32_t>(seed));
  draw_start_regions = (flags & ZORV_START_REGIONS) ? 1 : 0;
  try {
    generate_map();
    VxlBytes bytes = encode_vxl_map();
    *size = bytes.size;
    *data = bytes.data.release();
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

extern "C" void zorv_free(void* data) { delete[] static_cast<uint8_t*>(data); }
