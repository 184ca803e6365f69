// Native in-process generation, the page's like: zorv_generate_vxl_with for
// seed 1 with the default settings, as the page's worker calls it, once to
// warm up and then timed, on the thread count OMP_NUM_THREADS gives (bench/web
// sets 1, as WebAssembly has one thread). Prints the timed call's milliseconds.
//
//   generation_ms [ROUNDS]   prints one line per round
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "zorv/zorv.h"

namespace {

double generation_ms() {
  zorv_settings settings;
  zorv_default_settings(&settings);
  unsigned char* data = nullptr;
  size_t size = 0;
  const auto start = std::chrono::steady_clock::now();
  const int error = zorv_generate_vxl_with(1, &settings, &data, &size);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  zorv_free(data);
  if (error) {
    std::fprintf(stderr, "generation_ms: error %d\n", error);
    std::exit(1);
  }
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
  generation_ms();
  for (int round = 0; round < rounds; ++round) std::printf("%.2f\n", generation_ms());
  return 0;
}
