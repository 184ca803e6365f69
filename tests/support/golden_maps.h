// The maps that pin what a seed means, byte for byte: their sizes and SHA-256
// sums. The first two match maps made independently of this program; the
// rest were recorded from this program's own build once those two matched
// (seeds 16, 82 and 186 have a narrow hall; the last two paint the start
// regions). scripts/record-golden rewrites the recorded part; never edit the
// sums by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoldenMap {
  int32_t seed;
  bool start_regions;
  long long bytes;
  const char* sha256;

  // The same map as zorvgen's command line names it.
  std::string arguments() const { return "-s " + std::to_string(seed) + (start_regions ? " -d" : ""); }
};

inline const std::vector<GoldenMap> reference_maps = {
    {1, false, 2526752, "cd7daaa9f90cf97db695aa33cac13cbe774e859e4e43533931ec32cf58672743"},
    {12345, false, 2523040, "243f12c97e3f85acb60ae9a419df4383b42891b4cde28f62b2c57cd38370d625"},
};

inline const std::vector<GoldenMap> recorded_maps = {
    // recorded maps begin
    {0, false, 2532120, "3020979ae165a49130150714217b544d88c1428e32b3ad61043917158346964a"},
    {16, false, 2520412, "7494552c0db73a11496b8b57239d1ca389d50334f731c6d0b3d6dd5bb95c90a4"},
    {82, false, 2519604, "23c96fa2e7393e48678d88bc937b7f87d15310671df39669e6ffb295b669cc95"},
    {186, false, 2516728, "bc2d21f9eb18da5d075513764cec108f3577d86f3fe89e44b13842a979d90db9"},
    {2147483647, false, 2526060, "198adfff606e60a684a538259073de98cf142e54bc50303eb21ea2b5c0f3ea43"},
    {-1294967296, false, 2523372, "f109ca10d1d47ee0c9bf90af25e70382f9bd214115e494eca511c6adf97c1d59"},
    {42, true, 2511808, "bcdd7671b83ed59a43632d485ab8c43f7ea9b23a1ec76145598d996550bffef9"},
    {7, true, 2546904, "6e272aa4f4f62e670fceb2c21e76811cb7bfa6b312e3664b7b52f23b727fa092"},
    // recorded maps end
};

// Both lists, the reference maps first.
inline std::vector<GoldenMap> golden_maps() {
  std::vector<GoldenMap> all = reference_maps;
  all.insert(all.end(), recorded_maps.begin(), recorded_maps.end());
  return all;
}
