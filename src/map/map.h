// The voxel map every stage writes and the writer reads.
#pragma once

#include "zorv/map.hpp"
