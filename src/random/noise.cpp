#include "random/random.h"

#include <array>
#include <cmath>

namespace {

constexpr int32_t permutation[256] = {
    23,  125, 161, 52,  103, 117, 70,  37,  247, 101, 203, 169, 124, 126, 44,  123,
    152, 238, 145, 45,  171, 114, 253, 10,  192, 136, 4,   157, 249, 30,  35,  72,
    175, 63,  77,  90,  181, 16,  96,  111, 133, 104, 75,  162, 93,  56,  66,  240,
    8,   50,  84,  229, 49,  210, 173, 239, 141, 1,   87,  18,  2,   198, 143, 57,
    225, 160, 58,  217, 168, 206, 245, 204, 199, 6,   73,  60,  20,  230, 211, 233,
    94,  200, 88,  9,   74,  155, 33,  15,  219, 130, 226, 202, 83,  236, 42,  172,
    165, 218, 55,  222, 46,  107, 98,  154, 109, 67,  196, 178, 127, 158, 13,  243,
    65,  79,  166, 248, 25,  224, 115, 80,  68,  51,  184, 128, 232, 208, 151, 122,
    26,  212, 105, 43,  179, 213, 235, 148, 146, 89,  14,  195, 28,  78,  112, 76,
    250, 47,  24,  251, 140, 108, 186, 190, 228, 170, 183, 139, 39,  188, 244, 246,
    132, 48,  119, 144, 180, 138, 134, 193, 82,  182, 120, 121, 86,  220, 209, 3,
    91,  241, 149, 85,  205, 150, 113, 216, 31,  100, 41,  164, 177, 214, 153, 231,
    38,  71,  185, 174, 97,  201, 29,  95,  7,   92,  54,  254, 191, 118, 34,  221,
    131, 11,  163, 99,  234, 81,  227, 147, 156, 176, 17,  142, 69,  12,  110, 62,
    27,  255, 0,   194, 59,  116, 242, 252, 19,  21,  187, 53,  207, 129, 64,  135,
    61,  40,  167, 237, 102, 223, 106, 159, 197, 189, 215, 137, 36,  32,  22,  5,
};

// The table is doubled so that a hash (at most 255) plus a lattice index (at
// most 256) needs no further reduction; it is ready before the first call.
constexpr std::array<int32_t, 512> doubled_permutation() {
  std::array<int32_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[i] = permutation[i & 255];
  return table;
}

// wrap - 1 (formed in two's complement, so every wrap has a defined mask),
// capped at 255. The extra & 255 keeps every lookup inside the table when a
// wrap of 0 meets a coordinate outside [0, 256); inside that range the table
// repeats every 256 entries, so the values are the same as unmasked.
int32_t lattice_mask(int32_t wrap) {
  const int32_t mask = static_cast<int32_t>(static_cast<uint32_t>(wrap) - 1u);
  return mask >= 255 ? 255 : mask & 255;
}

// i0 + 1 in two's complement, as the lattice indices are defined.
int32_t next_lattice(int32_t i0) { return static_cast<int32_t>(static_cast<uint32_t>(i0) + 1u); }

}  // namespace

constinit const std::array<int32_t, 512> noise_perm = doubled_permutation();

double noise_grad(int hash, float dx, float dy, float dz) {
  const double x = dx, y = dy, z = dz;
  switch (hash & 15) {
    case 0: return x + y;
    case 1: return y - x;
    case 2: return x - y;
    case 3: return -(x + y);
    case 4: return x + z;
    case 5: return z - x;
    case 6: return x - z;
    case 7: return -(x + z);
    case 8: return y + z;
    case 9: return z - y;
    case 10: return y - z;
    case 11: return -(y + z);
    case 12: return x + y;
    case 13: return y - x;
    case 14: return y + z;
    default: return y - z;
  }
}

double noise_lerp(float a, float b, float t) {
  return static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * static_cast<double>(t);
}

double noise_fade(float t) {
  const double d = t;
  return ((((d * 6 - 15) * d + 10) * d) * d) * d;
}

double noise3(float x, float y, float z, int32_t wrap_x, int32_t wrap_y, int32_t wrap_z) {
  const int32_t mask_x = lattice_mask(wrap_x), mask_y = lattice_mask(wrap_y), mask_z = lattice_mask(wrap_z);
  const int32_t ix = static_cast<int32_t>(std::floor(static_cast<double>(x)));
  const int32_t iy = static_cast<int32_t>(std::floor(static_cast<double>(y)));
  const int32_t iz = static_cast<int32_t>(std::floor(static_cast<double>(z)));
  const int32_t xa = ix & mask_x, xb = next_lattice(ix) & mask_x;
  const int32_t ya = iy & mask_y, yb = next_lattice(iy) & mask_y;
  const int32_t za = iz & mask_z, zb = next_lattice(iz) & mask_z;

  const int32_t* p = noise_perm.data();
  const int32_t a0 = p[xa], a1 = p[xb];
  const int32_t b00 = p[a0 + ya], b01 = p[a0 + yb], b10 = p[a1 + ya], b11 = p[a1 + yb];

  const float fx = static_cast<float>(static_cast<double>(x) - ix);
  const float fy = static_cast<float>(static_cast<double>(y) - iy);
  const float fz = static_cast<float>(static_cast<double>(z) - iz);
  const float u = static_cast<float>(noise_fade(fx));
  const float v = static_cast<float>(noise_fade(fy));
  const float w = static_cast<float>(noise_fade(fz));
  const float gx = static_cast<float>(fx - 1.0), gy = static_cast<float>(fy - 1.0), gz = static_cast<float>(fz - 1.0);

  const float g000 = static_cast<float>(noise_grad(p[b00 + za], fx, fy, fz));
  const float g100 = static_cast<float>(noise_grad(p[b10 + za], gx, fy, fz));
  const float g010 = static_cast<float>(noise_grad(p[b01 + za], fx, gy, fz));
  const float g110 = static_cast<float>(noise_grad(p[b11 + za], gx, gy, fz));
  const float g001 = static_cast<float>(noise_grad(p[b00 + zb], fx, fy, gz));
  const float g101 = static_cast<float>(noise_grad(p[b10 + zb], gx, fy, gz));
  const float g011 = static_cast<float>(noise_grad(p[b01 + zb], fx, gy, gz));
  const float g111 = static_cast<float>(noise_grad(p[b11 + zb], gx, gy, gz));

  const float s00 = static_cast<float>(noise_lerp(g000, g100, u));
  const float s10 = static_cast<float>(noise_lerp(g010, g110, u));
  const float s01 = static_cast<float>(noise_lerp(g001, g101, u));
  const float s11 = static_cast<float>(noise_lerp(g011, g111, u));
  const float m0 = static_cast<float>(noise_lerp(s00, s10, v));
  const float m1 = static_cast<float>(noise_lerp(s01, s11, v));
  return noise_lerp(m0, m1, w);
}
