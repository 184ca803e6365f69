// The zorv map generator's C++ interface.
#pragma once

#include "zorv/generator.hpp"
#include "zorv/layout.hpp"
#include "zorv/map.hpp"
#include "zorv/mesh.hpp"
#include "zorv/seeds.hpp"
#include "zorv/settings.hpp"
