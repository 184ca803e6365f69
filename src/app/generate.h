// The run driver: the three stages in their fixed order, then the debug outlines.
#pragma once

extern int draw_start_regions;

void generate_map();
