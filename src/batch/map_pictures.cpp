#include "batch/map_pictures.h"

#include <memory>
#include <cstdlib>
#include <new>

namespace zorv {

VxlMap decoded_map(const Map& map) {
  const std::vector<std::uint8_t> bytes = encode_vxl(map);
  VxlMap decoded;
  VxlFault fault;
  // The encoder's own output always decodes; a failure here is a broken build.
  if (!vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, decoded, fault)) std::abort();
  return decoded;
}

SeedWorker seed_tile_worker(const SeedPictureSettings& settings, std::vector<SheetTile>& tiles) {
  auto map = std::make_shared<Map>();
  Options options = settings.options;
  // The jobs are the parallelism: each map, its encoding included, runs on
  // its job's share of the CPUs (set as the job thread's count as well).
  return [map, options, settings, &tiles](std::uint64_t index, std::int32_t seed) mutable {
    SeedOutcome outcome;
    options.threads = job_thread_share();
    SheetTile& tile = tiles[index];
    tile.label = std::to_string(seed);
    if (const std::error_code error = generate_into(*map, seed, options)) {
      tile.error = outcome.error = error.message();
      return outcome;
    }
    VxlMap decoded = decoded_map(*map);
    ViewSettings view = settings.view;
    view.label.clear();
    tile.picture = fit_picture(picture_of_map(decoded, view), settings.tile - 2, settings.tile - 2);
    return outcome;
  };
}

}  // namespace zorv
