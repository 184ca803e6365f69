#include "fort/fort.h"

void build_fort() {}
