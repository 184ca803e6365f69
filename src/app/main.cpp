#include "app/entry.h"

int main(int argc, char** argv) { return zorvgen_main(argc, argv); }
