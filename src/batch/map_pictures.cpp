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
  auto surveyor = std::make_shared<Surveyor>();
  return [surveyor, settings, &tiles](std::uint64_t index, std::int32_t seed) {
    SeedOutcome outcome;
    SheetTile& tile = tiles[index];
    tile = SheetTile{};  // a seed given back by a job out of memory starts again
    tile.label = std::to_string(seed);
    // The survey and the encoder keep to the job's one thread.
    const WorkerThreads share(1);
    if (!share) {
      outcome.error = std::make_error_code(std::errc::not_enough_memory).message();
      outcome.out_of_memory = true;
      return outcome;
    }
    SurveyRow row;
    if (const std::error_code error = surveyor->survey(seed, settings.options, row)) {
      tile.error = outcome.error = error.message();
      outcome.out_of_memory = error == std::errc::not_enough_memory;
      return outcome;
    }
    tile.numbers = tile_numbers(row.ground_max, row.water_share, row.regions[0].ground_mean, row.regions[1].ground_mean);
    if (settings.sort_by) tile.sort_value = settings.sort_by->value(row);
    VxlMap decoded = decoded_map(surveyor->map());
    ViewSettings view = settings.view;
    view.label.clear();
    view.side = settings.options.fort_side;
    tile.picture = fit_picture(picture_of_map(decoded, view), settings.tile_width() - 2, settings.tile - 2);
    return outcome;
  };
}

}  // namespace zorv
