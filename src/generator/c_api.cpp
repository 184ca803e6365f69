// The C interface: no exception crosses it, and every failure is an errno value.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "generator/c_settings.h"
#include "map/vxl_encoder.h"
#include "zorv/generator.hpp"
#include "zorv/settings.hpp"
#include "zorv/zorv.h"

namespace {

// c_side returns a position in FORT_SIDES and options_of_c_settings indexes FORT_SIDES with the C
// value, so the C constants must stay 0 to 3. The assertion pins only those numbers; the order of
// the array has to be kept in step by hand.
static_assert(ZORV_FORT_EAST == 0 && ZORV_FORT_WEST == 1 && ZORV_FORT_NORTH == 2 && ZORV_FORT_SOUTH == 3,
              "FORT_SIDES follows the C values");
constexpr const char UNKNOWN_FLAGS[] = "unknown flags";
constexpr const char UNKNOWN_SIDE[] = "fort must be east, west, north or south";

// Cuts the text to fit and always ends it with a zero byte: with capacity 5, "unknown flags"
// arrives as "unkn". A null buffer or a capacity of 0 means the caller wants no message; the early
// return also keeps capacity - 1 from wrapping round.
void copy_message(const char* text, char* message, size_t capacity) {
  if (!message || capacity == 0) return;
  const size_t length = std::min(std::strlen(text), capacity - 1);
  std::memcpy(message, text, length);
  message[length] = '\0';
}

// The inverse of the FORT_SIDES lookup in options_of_c_settings. A side that is not in the table
// comes back as ZORV_FORT_EAST.
int c_side(zorv::FortSide side) {
  for (int i = 0; i < 4; ++i)
    if (zorv::FORT_SIDES[i] == side) return i;
  return ZORV_FORT_EAST;
}

}  // namespace

namespace zorv {

// The values are listed in the order of the struct's fields, so the two must change together. The
// thread count has no place in the C struct and is dropped.
zorv_settings c_settings_of(const Options& options) {
  return {options.start_regions ? ZORV_START_REGIONS : 0u, c_side(options.fort_side), options.relief, options.trees,
          options.no_fort ? 1 : 0, options.sea};
}

// Both refusals come before the first assignment, so a false return leaves options as they were.
// The problem text is a constant array, which the caller must not free.
bool options_of_c_settings(const zorv_settings& settings, Options& options, const char*& problem) {
  if ((settings.flags & ~ZORV_START_REGIONS) != 0) {
    problem = UNKNOWN_FLAGS;
    return false;
  }
  // This range check is what keeps the FORT_SIDES index below within its four entries.
  if (settings.fort_side < ZORV_FORT_EAST || settings.fort_side > ZORV_FORT_SOUTH) {
    problem = UNKNOWN_SIDE;
    return false;
  }
  options.start_regions = (settings.flags & ZORV_START_REGIONS) != 0;
  options.fort_side = FORT_SIDES[settings.fort_side];
  options.relief = settings.relief;
  options.trees = settings.trees;
  options.no_fort = settings.no_fort != 0;
  options.sea = settings.sea;
  return true;
}

}  // namespace zorv

namespace {

// Turns each exception into an errno value. The two outputs are written only once encoding has
// succeeded, so after a failure they still hold the null and 0 that the callers put there.
int generate_vxl(int32_t seed, const zorv::Options& options, unsigned char** data, size_t* size) {
  try {
    const zorv::Map map = zorv::generate(seed, options);
    zorv::VxlBytes bytes = zorv::encode_vxl_bytes(map);
    // The bytes are malloc's, so zorv_free is plain free.
    *size = bytes.size;
    *data = bytes.data.release();
    return 0;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (const std::invalid_argument&) {
    return EINVAL;
  } catch (...) {
    return EIO;
  }
}

// The settings as options, or EINVAL with the reason in the caller's buffer.
int read_c_settings(const zorv_settings& settings, zorv::Options& options, char* message, size_t capacity) {
  const char* problem = nullptr;
  if (zorv::options_of_c_settings(settings, options, problem)) return 0;
  copy_message(problem, message, capacity);
  return EINVAL;
}

// EINVAL with the refusal in the caller's buffer, if there is one.
int refuse(const std::optional<std::string>& refusal, char* message, size_t capacity) {
  if (!refusal) return 0;
  copy_message(refusal->c_str(), message, capacity);
  return EINVAL;
}

}  // namespace

extern "C" int zorv_generate_vxl(int32_t seed, unsigned flags, unsigned char** data, size_t* size) {
  // Cleared before the arguments are judged, so even an EINVAL return leaves no stale pointer that
  // the caller might free.
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!data || !size || (flags & ~ZORV_START_REGIONS) != 0) return EINVAL;
  zorv::Options options;
  options.start_regions = (flags & ZORV_START_REGIONS) != 0;
  return generate_vxl(seed, options, data, size);
}

extern "C" void zorv_default_settings(zorv_settings* settings) {
  if (settings) *settings = zorv::c_settings_of(zorv::Options{});
}

extern "C" int zorv_set_setting(zorv_settings* settings, const char* name, const char* text, char* message,
                                size_t capacity) {
  copy_message("", message, capacity);
  if (!settings || !name || !text) {
    copy_message("missing settings, name or text", message, capacity);
    return EINVAL;
  }
  try {
    // The change is made on a local copy and written back only when it succeeds, so a refused
    // setting or ENOMEM leaves the caller's struct as it was. Only the named setting is checked
    // for range here; zorv_check_settings looks at them all.
    zorv::Options options;
    if (const int error = read_c_settings(*settings, options, message, capacity)) return error;
    if (const int error = refuse(zorv::set_setting(options, name, text), message, capacity)) return error;
    *settings = zorv::c_settings_of(options);
    return 0;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

extern "C" int zorv_check_settings(const zorv_settings* settings, char* message, size_t capacity) {
  copy_message("", message, capacity);
  if (!settings) {
    copy_message("missing settings", message, capacity);
    return EINVAL;
  }
  try {
    zorv::Options options;
    if (const int error = read_c_settings(*settings, options, message, capacity)) return error;
    return refuse(zorv::check_options(options), message, capacity);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

extern "C" int zorv_generate_vxl_with(int32_t seed, const zorv_settings* settings, unsigned char** data, size_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  zorv::Options options;
  const char* problem = nullptr;
  // Values out of range pass this test. They are refused later, when generate throws
  // invalid_argument, which also ends as EINVAL; zorv_check_settings gives the reason in words.
  if (!data || !size || !settings || !zorv::options_of_c_settings(*settings, options, problem)) return EINVAL;
  return generate_vxl(seed, options, data, size);
}

extern "C" void zorv_free(void* data) { std::free(data); }
