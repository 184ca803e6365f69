#include "tool/tool.h"

int main(int argc, char** argv) { return run_zorvtool(Words(argv + 1, argv + argc)); }
