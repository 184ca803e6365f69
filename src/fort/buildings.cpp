#include "fort/fort.h"
