#include "batch/map_pictures.h"

#include <memory>
#include <cstdlib>
#include <new>

#include "threads/worker_threads.h"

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
  options.threads = 1;
  return [map, options, settings, &tiles](std::uint64_t index, std::int32_t seed) {
    SeedOutcome outcome;
    SheetTile& tile = tiles[index];
    tile.label = std::to_string(seed);
    // The encoder's threads keep to the job's share as well.
    const WorkerThreads share(options.threads);
    if (!share) {
      outcome.error = std::make_error_code(std::errc::not_enough_memory).message();
      outcome.out_of_memory = true;
      return outcome;
    }
    if (const std::error_code error = generate_into(*map, seed, options)) {
      tile.error = outcome.error = error.message();
      outcome.out_of_memory = error == std::errc::not_enough_memory;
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
