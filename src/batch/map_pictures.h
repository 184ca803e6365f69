// Pictures of seeds' maps, through the same decoded form as a map file, so
// that the picture of a seed and of its file are the same.
#pragma once

#include <vector>

#include "batch/batch.h"
#include "picture/picture.h"
#include "survey/survey.h"
#include "zorv/generator.hpp"
#include "zorv/map.hpp"

namespace zorv {

// The map as a reader of its file sees it: decode(encode(map)). Throws std::bad_alloc.
VxlMap decoded_map(const Map& map);

struct SeedPictureSettings {
  Options options;  // threads is ignored: each job uses one
  ViewSettings view;  // its label is ignored: each tile shows its seed
  int tile = 256;     // the thumbnail's height, frame included
  int tile_width() const { return view.view == View::iso ? 2 * tile : tile; }  // the iso view is 2:1
  const SurveyColumn* sort_by = nullptr;  // the survey column each tile's sort_value is taken from
};

// One job's worker for a contact sheet: surveys the seed (its row gives the
// tile's numbers and sort value), pictures its map and stores the thumbnail
// at tiles[index] (sized beforehand). Throws std::bad_alloc.
SeedWorker seed_tile_worker(const SeedPictureSettings& settings, std::vector<SheetTile>& tiles);

}  // namespace zorv
