// The run driver: the three stages in their fixed order, then the debug outlines.
#pragma once

extern int draw_start_regions;

void generate_map();

// Paints the outlines of the two start regions into color_map over every z;
// solid_map stays as it is, so they show only where voxels are solid.
void paint_start_regions();
