#include "terrain/terrain.h"

float terrain_height[FIELD_SIZE];
float aux_field[FIELD_SIZE];
float layer_field[FIELD_SIZE];
int32_t ground_height[FIELD_SIZE];
uint8_t fort_distance[FIELD_SIZE];

void generate_terrain() {}

double smoothstep(float a) {
  if (a < 0) return 0;
  if (a > 1) return 1;
  const double t = a;
  return 3 * (t * t) - 2 * ((t * t) * t);
}
