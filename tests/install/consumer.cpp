// A C++ program that uses the installed library through its CMake package:
// writes the map of a seed, with its start regions, to the file named by its
// argument, and meshes a corner of it.
#include <zorv/zorv.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  zorv::Options options;
  options.start_regions = true;
  const zorv::Map map = zorv::generate(42, options);
  if (const std::error_code error = zorv::write_vxl(map, argv[1])) {
    std::fprintf(stderr, "consumer: %s\n", error.message().c_str());
    return 1;
  }
  zorv::MeshOptions mesh_options;
  mesh_options.region = {0, 0, 32, 32};
  if (zorv::mesh_map(map, mesh_options).triangle_count() == 0) {
    std::fprintf(stderr, "consumer: no mesh\n");
    return 1;
  }
  return 0;
}
