/*
 * Reduces counted colours to a small palette, working in CIELAB, where straight distance roughly
 * follows perceived difference. quantise_colours turns the colours into weighted points, gets
 * starting centres from median_cut, moves them with refine, rounds them to 8-bit RGB and matches
 * every colour against the rounded ones. Its points stay in input order because the resulting
 * index runs parallel to the input; median_cut sorts a copy.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "export/export.h"

namespace zorv {

namespace {

struct Lab {
  double l, a, b;
};

// Undoes the sRGB curve, since the matrix in to_lab holds only for linear light. Channel 128
// becomes about 0.216, not 0.5.
double to_linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A mean taken in CIELAB can fall outside what sRGB can show, so the value is clamped before
// rounding. Negative input takes the straight branch and never reaches pow.
int from_linear(double linear) {
  const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// D65 white, as sRGB is defined.
constexpr double WHITE_X = 0.95047, WHITE_Y = 1.0, WHITE_Z = 1.08883;
// Below EPSILON the cube root, too steep near zero, gives way to a straight line of slope KAPPA /
// 116.
constexpr double EPSILON = 216.0 / 24389.0, KAPPA = 24389.0 / 27.0;

double lab_f(double t) { return t > EPSILON ? std::cbrt(t) : (KAPPA * t + 16) / 116; }
// Comparing the cube of f with EPSILON picks the same branch that lab_f took.
double lab_f_inverse(double f) { return f * f * f > EPSILON ? f * f * f : (116 * f - 16) / KAPPA; }

// Dividing by the white point puts white at l 100 with a and b close to 0.
Lab to_lab(uint32_t rgb) {
  const double r = to_linear((rgb >> 16) & 0xff), g = to_linear((rgb >> 8) & 0xff), b = to_linear(rgb & 0xff);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / WHITE_X;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / WHITE_Y;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / WHITE_Z;
  const double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

uint32_t to_rgb(const Lab& lab) {
  const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
  const double x = lab_f_inverse(fx) * WHITE_X, y = lab_f_inverse(fy) * WHITE_Y, z = lab_f_inverse(fz) * WHITE_Z;
  const int r = from_linear(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
  const int g = from_linear(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
  const int b = from_linear(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

double axis(const Lab& lab, int k) { return k == 0 ? lab.l : k == 1 ? lab.a : lab.b; }

double distance2(const Lab& p, const Lab& q) {
  const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

struct Point {
  Lab lab;
  double weight;
};

// A box of the median cut: points[first, last) of the shared array.
struct Box {
  size_t first, last;
  // A sum and not an average, so a box with many voxels is split before a rare one of equal
  // spread.
  double error;  // weighted squared distance of its points to their mean
  int split_axis;
};

// The range must carry some weight, as the sums are divided by the total.
Lab weighted_mean(const std::vector<Point>& points, size_t first, size_t last) {
  double l = 0, a = 0, b = 0, w = 0;
  for (size_t k = first; k < last; ++k) {
    l += points[k].lab.l * points[k].weight;
    a += points[k].lab.a * points[k].weight;
    b += points[k].lab.b * points[k].weight;
    w += points[k].weight;
  }
  return {l / w, a / w, b / w};
}

Box make_box(const std::vector<Point>& points, size_t first, size_t last) {
  const Lab mean = weighted_mean(points, first, last);
  double spread[3] = {0, 0, 0};
  for (size_t k = first; k < last; ++k)
    for (int a = 0; a < 3; ++a) {
      const double d = axis(points[k].lab, a) - axis(mean, a);
      spread[a] += points[k].weight * d * d;
    }
  // On a tie the first axis wins, in the order l, a, b.
  const int widest = int(std::max_element(spread, spread + 3) - spread);
  // A single point gets exactly 0 because rounding in the mean could leave a tiny error, and
  // median_cut would then try to split a box that cannot be split.
  return {first, last, last - first > 1 ? spread[0] + spread[1] + spread[2] : 0.0, widest};
}

// Sorts the box along its widest axis and cuts it where half its weight lies on each side.
std::pair<Box, Box> split(std::vector<Point>& points, const Box& box) {
  const auto begin = points.begin() + long(box.first), end = points.begin() + long(box.last);
  // A stable sort keeps points with equal values in their earlier order, so the cut does not
  // depend on how the library sorts.
  std::stable_sort(begin, end, [&](const Point& p, const Point& q) {
    return axis(p.lab, box.split_axis) < axis(q.lab, box.split_axis);
  });
  double total = 0;
  for (auto at = begin; at != end; ++at) total += at->weight;
  double seen = 0;
  // The cut starts after the first point and the loop stops before the last, so neither half is
  // empty. Weights 1, 1, 6 have half 4: the sum only reaches 2, and the cut falls before the 6.
  size_t cut = box.first + 1;
  for (size_t k = box.first; k + 1 < box.last; ++k) {
    seen += points[k].weight;
    cut = k + 1;
    if (seen >= total / 2) break;
  }
  return {make_box(points, box.first, cut), make_box(points, cut, box.last)};
}

// points is taken by value because split reorders it. Fewer boxes than wanted come back when no
// box has any error left.
std::vector<Lab> median_cut(std::vector<Point> points, int boxes_wanted) {
  std::vector<Box> boxes{make_box(points, 0, points.size())};
  while (int(boxes.size()) < boxes_wanted) {
    const auto worst = std::max_element(boxes.begin(), boxes.end(),
                                        [](const Box& p, const Box& q) { return p.error < q.error; });
    if (worst->error <= 0) break;  // every box is one colour
    const auto [low, high] = split(points, *worst);
    *worst = low;
    // push_back may move the boxes and make worst invalid, so the low half is stored through it
    // first.
    boxes.push_back(high);
  }
  std::vector<Lab> centres;
  for (const Box& box : boxes) centres.push_back(weighted_mean(points, box.first, box.last));
  return centres;
}

// Needs at least one centre. The strict comparison gives a tie to the earliest centre.
size_t nearest(const std::vector<Lab>& centres, const Lab& lab) {
  size_t best = 0;
  double best_distance = distance2(centres[0], lab);
  for (size_t k = 1; k < centres.size(); ++k) {
    const double d = distance2(centres[k], lab);
    if (d < best_distance) best_distance = d, best = k;
  }
  return best;
}

// Weighted Lloyd iterations: each centre moves to the mean of the colours
// nearest to it; one left without colours stays where it is.
void refine(std::vector<Lab>& centres, const std::vector<Point>& points, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    std::vector<Lab> sums(centres.size(), Lab{0, 0, 0});
    std::vector<double> weights(centres.size(), 0);
    // All points are assigned before any centre moves, so the result of a round does not depend on
    // their order beyond rounding.
    for (const Point& p : points) {
      const size_t k = nearest(centres, p.lab);
      sums[k].l += p.lab.l * p.weight;
      sums[k].a += p.lab.a * p.weight;
      sums[k].b += p.lab.b * p.weight;
      weights[k] += p.weight;
    }
    for (size_t k = 0; k < centres.size(); ++k)
      if (weights[k] > 0) centres[k] = {sums[k].l / weights[k], sums[k].a / weights[k], sums[k].b / weights[k]};
  }
}

constexpr int REFINE_ROUNDS = 8;

}  // namespace

double delta_e(uint32_t rgb_a, uint32_t rgb_b) { return std::sqrt(distance2(to_lab(rgb_a), to_lab(rgb_b))); }

// max_colours must not exceed 256, because each palette entry number is stored in a byte.
QuantisedColours quantise_colours(const std::vector<ColourCount>& colours, int max_colours) {
  QuantisedColours result;
  if (colours.empty()) return result;
  std::vector<Point> points;
  points.reserve(colours.size());
  for (const ColourCount& c : colours) points.push_back({to_lab(c.rgb), double(c.count)});
  // Each colour becomes its own entry here, and fit keeps its zeros since nothing is changed.
  if (int(colours.size()) <= max_colours) {
    for (size_t k = 0; k < colours.size(); ++k) {
      result.palette.push_back(colours[k].rgb & 0xffffff);
      result.index.push_back(static_cast<uint8_t>(k));
    }
    return result;
  }
  std::vector<Lab> centres = median_cut(points, max_colours);
  refine(centres, points, REFINE_ROUNDS);
  // The file holds 8-bit colours: the final choice is made among those.
  std::vector<Lab> stored;
  for (const Lab& centre : centres) {
    result.palette.push_back(to_rgb(centre));
    // Measured from the rounded colour, so both the matching below and the reported error refer to
    // what is stored.
    stored.push_back(to_lab(result.palette.back()));
  }
  double error_sum = 0, weight_sum = 0;
  for (size_t k = 0; k < colours.size(); ++k) {
    const size_t entry = nearest(stored, points[k].lab);
    result.index.push_back(static_cast<uint8_t>(entry));
    const double error = std::sqrt(distance2(stored[entry], points[k].lab));
    error_sum += error * points[k].weight;
    weight_sum += points[k].weight;
    // A colour with count 0 still gets an entry but has no say in the reported fit.
    if (points[k].weight > 0) result.fit.max_delta_e = std::max(result.fit.max_delta_e, error);
  }
  result.fit.mean_delta_e = weight_sum > 0 ? error_sum / weight_sum : 0;
  return result;
}

}  // namespace zorv
