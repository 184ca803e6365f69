#include "tool/tool.h"

int main(int argc, char** argv) { return zorv::run_zorvtool(zorv::Words(argv + 1, argv + argc)); }
