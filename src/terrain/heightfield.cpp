#include "terrain/terrain.h"

float terrain_height[FIELD_SIZE];
float aux_field[FIELD_SIZE];
float layer_field[FIELD_SIZE];
int32_t ground_height[FIELD_SIZE];
uint8_t fort_distance[FIELD_SIZE];

void generate_terrain() {}
