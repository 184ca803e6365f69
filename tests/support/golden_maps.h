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

// Maps made with the map settings, which zorvgen does not take: the settings
// as zorvtool generate's options name them. Recorded like the list above.
struct SettingsMap {
  int32_t seed;
  const char* settings;
  long long bytes;
  const char* sha256;
};

inline const std::vector<SettingsMap> settings_maps = {
    // settings maps begin
    {5, "--trees 0.5", 2271476, "950b75b3875bfc6357b6f4c9a55a7d03116919376da765b58a6556a58d7decb6"},
    {5, "--trees 3", 3037352, "b4bb2ebc99df8a0d6a009d8ebf5741573a0815acd16b69bbe60a42ff1e201c28"},
    {5, "--trees 0", 2185484, "e11b468d7f78d4a26b74742e866e7c7f5716641e8057abb3339e6b5da3d98ebb"},
    {9, "--fort west", 2517820, "b0fa7a2051aa01c21aff727ada6bc45725708a66e0cba0d28c63f94522d03176"},
    {9, "--fort north", 2517820, "dc59b2c224db8e40c7da27db9d1d07346c2933565e933b0b020944abfa7bafbf"},
    {9, "--fort south", 2517820, "592dddabd653c8a86e70fe0118751d2e6f73504543ac01eb321f60b6caae115d"},
    {11, "--no-fort", 2442172, "ab56923b23d5cada8d2487efc14389a3a9267304417c4ed3729b60b4cbede088"},
    {13, "--relief 0.25", 2434956, "45ce76957371f8e380257fc616697faa1b26db886877d879fc84c90bce4bf1e3"},
    {13, "--relief 0.5 --trees 2 --fort south", 2950592, "46e00c68d69888096bc08cb97b96572bbc3e3cb93f3127c6173679fe92545d8e"},
    {42, "--relief 0.75 --no-fort --fort north", 2432776, "2c150f2df8cef1776d4e972cae46a723be0a23c5c36f35c58890f918f34992f0"},
    // settings maps end
};

// Both lists, the reference maps first.
inline std::vector<GoldenMap> golden_maps() {
  std::vector<GoldenMap> all = reference_maps;
  all.insert(all.end(), recorded_maps.begin(), recorded_maps.end());
  return all;
}
