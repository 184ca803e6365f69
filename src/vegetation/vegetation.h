// Trees and bushes on a 6-column grid, thinning out towards high x.
#pragma once

void plant_vegetation();
