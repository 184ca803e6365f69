// The C interface: no exception crosses it, and every failure is an errno value.
#include <cerrno>
#include <cstdlib>
#include <new>

#include "map/vxl_encoder.h"
#include "zorv/generator.hpp"
#include "zorv/zorv.h"

extern "C" int zorv_generate_vxl(int32_t seed, unsigned flags, unsigned char** data, size_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!data || !size || (flags & ~ZORV_START_REGIONS) != 0) return EINVAL;
  try {
    zorv::Options options;
    options.start_regions = (flags & ZORV_START_REGIONS) != 0;
    const zorv::Map map = zorv::generate(seed, options);
    zorv::VxlBytes bytes = zorv::encode_vxl_bytes(map);
    // The bytes are malloc's, so zorv_free is plain free.
    *size = bytes.size;
    *data = bytes.data.release();
    return 0;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}

extern "C" void zorv_free(void* data) { std::free(data); }
