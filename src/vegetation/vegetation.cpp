#include "vegetation/vegetation.h"

void plant_vegetation() {}
