#include "PictureAuthoring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <utility>

namespace {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

Colour Mix(const Colour& x, const Colour& y, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Colour Shade(const Colour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

bool ParseNumberList(const std::string& text, std::vector<float>* out) {
  out->clear();
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const float value = std::strtof(item.c_str(), &end);
    if (item.empty() || *end != '\0' || !std::isfinite(value)) return false;
    out->push_back(value);
  }
  return !out->empty();
}

bool ParseColour(const std::string& text, Colour* colour) {
  std::vector<float> n;
  if (!ParseNumberList(text, &n) || (n.size() != 3 && n.size() != 4)) return false;
  for (float v : n)
    if (v < 0 || v > 1) return false;
  *colour = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
  return true;
}

// Groups of numbers separated by ';', each of count numbers.
bool ParseGroups(const std::string& text, size_t count, std::vector<std::vector<float>>* out) {
  out->clear();
  std::istringstream in(text);
  std::string group;
  while (std::getline(in, group, ';')) {
    std::vector<float> n;
    if (!ParseNumberList(group, &n) || n.size() != count) return false;
    out->push_back(n);
  }
  return true;
}

void Put(Picture& p, int x, int y, const Colour& c) {
  uint8_t* texel = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  const float channels[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i)
    texel[i] = static_cast<uint8_t>(std::lround(std::clamp(channels[i], 0.0f, 1.0f) * 255.0f));
}

void Allocate(Picture& p, int width, int height) {
  p.width = width;
  p.height = height;
  p.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
}

// Value noise on an integer lattice, smoothly interpolated; the same seed paints the same picture.
// A tiling noise repeats after a whole number of cells across the picture, so a picture painted
// from it joins seamlessly when laid side by side.
struct Noise {
  uint32_t seed;
  bool tiling = false;
  float Lattice(int x, int y, int period) const {
    if (period > 0) {
      x = ((x % period) + period) % period;
      y = ((y % period) + period) % period;
    }
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
  }
  float At(float x, float y, int period = 0) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Lattice(x0, y0, period), b = Lattice(x0 + 1, y0, period);
    const float c = Lattice(x0, y0 + 1, period), d = Lattice(x0 + 1, y0 + 1, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  }
  // The noise at (u, v) of the picture with the given cell count across it (offset by whole
  // cells); a tiling noise rounds the count to a whole number.
  float Across(float u, float v, float cells, float offsetX = 0, float offsetY = 0) const {
    if (!tiling) return At(u * cells + offsetX, v * cells + offsetY);
    const int n = std::max(1, static_cast<int>(std::lround(cells)));
    return At(u * n + offsetX, v * n + offsetY, n);
  }
  // Octaves from the given cell count across the picture, each twice as fine and half as strong.
  float Fractal(float u, float v, float cells, int octaves) const {
    float sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
      sum += amplitude * Across(u, v, cells, 17.0f * i, 31.0f * i);
      weight += amplitude;
      cells *= 2;
      amplitude *= 0.5f;
    }
    return sum / weight;
  }
};

// Distance from (u, v) to the segment from (a, b) to (c, d).
float SegmentDistance(float u, float v, float a, float b, float c, float d) {
  const float dx = c - a, dy = d - b;
  const float length = dx * dx + dy * dy;
  float t = length > 0 ? ((u - a) * dx + (v - b) * dy) / length : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float px = a + t * dx - u, py = b + t * dy - v;
  return std::sqrt(px * px + py * py);
}

bool PaintGround(const std::vector<std::string>& options, Picture& p, std::string* error) {
  int size = 1024;
  uint32_t seed = 1;
  bool tiling = false, scattered = true;
  Colour grass{0.27f, 0.42f, 0.18f}, sand{0.62f, 0.55f, 0.38f}, road{0.45f, 0.38f, 0.28f},
      rock{0.5f, 0.5f, 0.48f}, water{0.16f, 0.3f, 0.42f}, wall{0.55f, 0.52f, 0.47f};
  std::vector<std::vector<float>> roads, pools, walls, patchesOfRock, marks;
  for (const std::string& option : options) {
    const size_t eq = option.find('=');
    const std::string key = option.substr(0, eq),
                      value = eq == std::string::npos ? "" : option.substr(eq + 1);
    bool ok = eq != std::string::npos;
    if (!ok) {
    } else if (key == "size") {
      size = std::atoi(value.c_str());
      ok = size >= 16 && size <= 2048 && (size & (size - 1)) == 0;
    } else if (key == "seed") {
      seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "tile") {
      ok = value == "0" || value == "1";
      tiling = value == "1";
    } else if (key == "stones") {
      ok = value == "0" || value == "1";
      scattered = value == "1";
    } else if (key == "grass") {
      ok = ParseColour(value, &grass);
    } else if (key == "sand") {
      ok = ParseColour(value, &sand);
    } else if (key == "road") {
      ok = ParseColour(value, &road);
    } else if (key == "rock") {
      ok = ParseColour(value, &rock);
    } else if (key == "pool") {
      ok = ParseColour(value, &water);
    } else if (key == "roads") {
      ok = ParseGroups(value, 5, &roads);
    } else if (key == "water") {
      ok = ParseGroups(value, 3, &pools);
    } else if (key == "walls") {
      ok = ParseGroups(value, 4, &walls);
    } else if (key == "rocks") {
      ok = ParseGroups(value, 3, &patchesOfRock);
    } else if (key == "marks") {
      ok = ParseGroups(value, 6, &marks);
      for (const auto& m : marks)
        for (size_t i = 3; ok && i < 6; ++i) ok = m[i] >= 0 && m[i] <= 1;
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "bad ground setting " + option;
      return false;
    }
  }
  Allocate(p, size, size);
  Noise patches{seed}, grain{seed + 1}, blades{seed + 2}, stones{seed + 3};
  for (Noise* n : {&patches, &grain, &blades, &stones}) n->tiling = tiling;
  const float texel = 1.0f / size;
  // Edges, shores and walls are a number of texels wide on the full-size floor; a small picture
  // of the same layout (a map) keeps them at least a texel or so wide rather than as wide.
  const float edge = std::max(texel, 3.0f / 1024), shore = std::max(1.5f * texel, 4.0f / 1024),
              wallHalf = std::max(1.2f * texel, 4.0f / 1024);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) * texel, v = (y + 0.5f) * texel;
      // Grass in light and dark tufts, blades as fine streaks, sand where the patches rise.
      const float tufts = patches.Fractal(u, v, 6, 4);
      Colour c = Mix(Shade(grass, 0.8f), Shade(grass, 1.15f), tufts);
      c = Shade(c, 0.9f + 0.2f * blades.Across(u, v, size * 0.12f));
      const float dry = patches.Fractal(u + 0.37f, v + 0.11f, 3, 3);
      c = Mix(c, Shade(sand, 0.9f + 0.2f * grain.Across(u, v, size * 0.25f)),
              (dry - 0.62f) * 12.0f);
      // Rocks: scattered grey stones with a shadow on their lower side, under what is laid on the
      // ground.
      const float stone = stones.Across(u, v, size / 9.0f);
      if (scattered && stone > 0.93f) c = Shade(rock, 0.7f + 3.0f * (stone - 0.93f) / 0.07f * 0.2f);
      // Roads: packed dirt with wheel ruts and soft edges.
      for (const auto& r : roads) {
        const float d = SegmentDistance(u, v, r[0], r[1], r[2], r[3]);
        const float half = r[4] * 0.5f;
        if (d > half + edge) continue;
        // Two wheel ruts, a little darker, half way between the middle and the edges.
        const float ruts = 1.0f - 0.12f * std::max(0.0f, 1.0f - std::fabs(d / half - 0.5f) * 5.0f);
        Colour dirt = Shade(road, (0.9f + 0.2f * grain.Across(u, v, size * 0.1f)) * ruts);
        c = Mix(dirt, c, (d - half) / edge);
      }
      // Rock patches: grey stones packed close inside the patch's circle.
      for (const auto& r : patchesOfRock) {
        const float d = std::hypot(u - r[0], v - r[1]) / r[2];
        if (d > 1) continue;
        const float lump = stones.Across(u, v, 1.0f / std::max(r[2] * 0.35f, 2 * texel));
        if (lump > 0.35f + 0.4f * d) c = Shade(rock, 0.75f + 0.4f * (lump - 0.35f));
      }
      // Water: a pool of its colour (ice is pale), darker in the middle, with a lighter shore line.
      for (const auto& w : pools) {
        const float d =
            std::hypot(u - w[0], v - w[1]) - w[2] * (0.85f + 0.3f * patches.Across(u, v, 20));
        if (d < 0)
          c = Mix(Shade(water, 1.1f), Shade(water, 0.75f), -d / w[2] * 3);
        else if (d < shore)
          c = Mix(Shade(sand, 1.1f), c, d / shore);
      }
      // Walls: stone lines with their blocks' joints.
      for (const auto& w : walls) {
        const float d = SegmentDistance(u, v, w[0], w[1], w[2], w[3]);
        if (d > wallHalf) continue;
        const bool joint = (x / 6 + y / 6) % 3 == 0 && d < 0.75f * wallHalf;
        c = Shade(wall, joint ? 0.7f : 0.9f + 0.2f * grain.At(x * 0.3f, y * 0.3f));
      }
      // Marks (a map's objectives): round spots of their colour in a dark ring.
      for (const auto& m : marks) {
        const float d = std::hypot(u - m[0], v - m[1]);
        if (d > m[2] + texel) continue;
        c = d > m[2] - texel ? Colour{0.08f, 0.08f, 0.08f} : Colour{m[3], m[4], m[5]};
      }
      Put(p, x, y, c);
    }
  }
  return true;
}

// A kind's settings after its colour: each key with what reads its value (false when it is bad).
using SettingReaders = std::vector<std::pair<const char*, std::function<bool(const char*)>>>;

// The options of a one-colour picture: the colour r,g,b,a once, and key=value settings that the
// kind's readers take; anything else fails with the kind's usage.
bool ParseColourAndSettings(const std::string& usage, const std::vector<std::string>& options,
                            const SettingReaders& readers, Colour* colour, std::string* error) {
  bool coloured = false;
  for (const std::string& option : options) {
    const size_t eq = option.find('=');
    bool ok = false;
    if (eq == std::string::npos) {
      ok = !coloured && ParseColour(option, colour);
      coloured = true;
    } else {
      for (const auto& [key, read] : readers)
        if (option.compare(0, eq, key) == 0) {
          ok = read(option.c_str() + eq + 1);
          break;
        }
    }
    if (!ok) {
      *error = usage + ", not " + option;
      return false;
    }
  }
  if (!coloured) *error = usage;
  return coloured;
}

// A picture's side: a power of two from 8 to 512.
bool ReadSize(const char* value, int* size) {
  *size = std::atoi(value);
  return *size >= 8 && *size <= 512 && (*size & (*size - 1)) == 0;
}

// The settings of the one-colour kinds: the colour r,g,b,a, then size=n, seed=n and ragged=f.
struct OneColour {
  Colour colour;
  int size = 64;
  uint32_t seed = 1;
  float ragged = 0.3f;
};

bool ParseOneColour(const std::string& kind, const std::vector<std::string>& options,
                    OneColour* out, std::string* error) {
  const SettingReaders readers = {
      {"size", [out](const char* v) { return ReadSize(v, &out->size); }},
      {"seed",
       [out](const char* v) {
         out->seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
         return true;
       }},
      {"ragged",
       [out](const char* v) {
         out->ragged = std::strtof(v, nullptr);
         return out->ragged >= 0 && out->ragged < 1;
       }},
  };
  return ParseColourAndSettings(
      "expected picture \"name\" " + kind + " r,g,b,a [size=n] [seed=n] [ragged=f]", options,
      readers, &out->colour, error);
}

// A round blot of one colour on a clear picture: its alpha is the colour's at the middle and
// falls smoothly to 0 at a rim that noise roughens, for smoke puffs, flashes and marks on the
// ground.
bool PaintBlot(const std::vector<std::string>& options, Picture& p, std::string* error) {
  OneColour blot;
  if (!ParseOneColour("blot", options, &blot, error)) return false;
  const int size = blot.size;
  Allocate(p, size, size);
  const Noise edge{blot.seed};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
      const float rim = 1 - blot.ragged * edge.Fractal(u * 0.5f + 0.5f, v * 0.5f + 0.5f, 4, 3);
      const float t = std::clamp(1 - std::sqrt(u * u + v * v) / rim, 0.0f, 1.0f);
      Colour c = blot.colour;
      c.a = blot.colour.a * t * t * (3 - 2 * t);
      Put(p, x, y, c);
    }
  return true;
}

// A pond seen from above on a clear picture: water of the colour, deeper and darker towards the
// middle with faint ripples, inside a pale shore; the rim is roughened by noise and its alpha
// falls to 0 over a texel or two.
bool PaintPond(const std::vector<std::string>& options, Picture& p, std::string* error) {
  OneColour pond;
  if (!ParseOneColour("pond", options, &pond, error)) return false;
  const int size = pond.size;
  Allocate(p, size, size);
  const Noise edge{pond.seed}, ripples{pond.seed + 1};
  const Colour shore{0.66f, 0.6f, 0.45f, 1};
  const float soft = 3.0f / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
      const float rim = 1 - pond.ragged * edge.Fractal(u * 0.5f + 0.5f, v * 0.5f + 0.5f, 4, 3);
      const float r = std::sqrt(u * u + v * v) / rim;  // 1 on the rim
      Colour c = Mix(Shade(pond.colour, 1.15f), Shade(pond.colour, 0.7f), (1 - r) * 2.5f);
      c = Shade(c, 0.94f + 0.12f * ripples.At(u * 6 + 40, v * 18 + 40));
      c = Mix(c, shore, (r - 0.86f) / 0.04f);
      c.a = pond.colour.a * std::clamp((1 - r) / soft, 0.0f, 1.0f);
      Put(p, x, y, c);
    }
  return true;
}

// A stretch of dirt road that repeats along its length (v): packed earth with two darker wheel
// ruts and grain, opaque across its middle and fading to clear at both sides (u 0 and 1).
bool PaintRoad(const std::vector<std::string>& options, Picture& p, std::string* error) {
  OneColour road;
  if (!ParseOneColour("road", options, &road, error)) return false;
  const int size = road.size;
  Allocate(p, size, size);
  Noise grain{road.seed}, clods{road.seed + 1}, verge{road.seed + 2};
  for (Noise* n : {&grain, &clods, &verge}) n->tiling = true;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float across = std::fabs(u - 0.5f) * 2;  // 0 in the middle, 1 at the sides
      const float ruts = 1.0f - 0.14f * std::max(0.0f, 1.0f - std::fabs(across - 0.45f) * 8.0f);
      Colour c = Shade(road.colour, (0.88f + 0.24f * grain.Across(u, v, size * 0.2f)) * ruts);
      c = Shade(c, 0.92f + 0.16f * clods.Fractal(u, v, 4, 3));
      // The sides wander a little along the road.
      const float side = 0.78f + 0.14f * verge.Fractal(0.5f, v, 6, 2);
      // Clear over the outermost texels, so the band's own edge never shows.
      const float t = std::clamp((1 - across - 2.0f / size) / (1 - side), 0.0f, 1.0f);
      c.a = road.colour.a * t * t * (3 - 2 * t);
      Put(p, x, y, c);
    }
  return true;
}

// A stretch of river that repeats along its length (v): water of the colour, deeper and darker
// towards the middle with faint ripples, then sandy banks whose outer side wanders a little and
// fades to clear at both sides (u 0 and 1), so that the water never meets the floor without a
// shore.
bool PaintRiver(const std::vector<std::string>& options, Picture& p, std::string* error) {
  OneColour river;
  if (!ParseOneColour("river", options, &river, error)) return false;
  const int size = river.size;
  Allocate(p, size, size);
  Noise ripples{river.seed}, grain{river.seed + 1}, verge{river.seed + 2};
  for (Noise* n : {&ripples, &grain, &verge}) n->tiling = true;
  const Colour sand{0.66f, 0.6f, 0.45f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float across = std::fabs(u - 0.5f) * 2;  // 0 in the middle, 1 at the sides
      const float shore = 0.7f + 0.06f * verge.Fractal(0.25f, v, 6, 2);
      Colour water = Mix(Shade(river.colour, 0.72f), Shade(river.colour, 1.12f), across / shore);
      water = Shade(water, 0.93f + 0.14f * ripples.Fractal(u, v, 8, 3));
      Colour bank = Shade(sand, 0.9f + 0.2f * grain.Across(u, v, size * 0.25f));
      Colour c = Mix(water, bank, (across - shore) / 0.06f);
      // Clear over the outermost texels, so the band's own edge never shows.
      const float side = 0.9f + 0.06f * verge.Fractal(0.75f, v, 6, 2);
      const float t = std::clamp((1 - across - 2.0f / size) / (1 - side), 0.0f, 1.0f);
      c.a = river.colour.a * t * t * (3 - 2 * t);
      Put(p, x, y, c);
    }
  return true;
}

// A ring of one colour on a clear picture, as wide as the picture, its band a share of the
// radius, with soft edges a texel and a half wide, and as many even gaps as asked, so that a
// spinning ring shows its turn: the marker under a unit the squad is set on.
bool PaintRing(const std::vector<std::string>& options, Picture& p, std::string* error) {
  Colour colour;
  int size = 64, gaps = 0;
  float band = 0.2f;
  const SettingReaders readers = {
      {"size", [&size](const char* v) { return ReadSize(v, &size); }},
      {"band",
       [&band](const char* v) {
         band = std::strtof(v, nullptr);
         return band > 0 && band <= 1;
       }},
      {"gaps",
       [&gaps](const char* v) {
         gaps = std::atoi(v);
         return gaps >= 0 && gaps <= 16;
       }},
  };
  if (!ParseColourAndSettings("expected picture \"name\" ring r,g,b,a [size=n] [band=f] [gaps=n]",
                              options, readers, &colour, error))
    return false;
  Allocate(p, size, size);
  const float soft = 3.0f / size;  // a texel and a half, in the -1..1 units of the picture
  const float pi = 3.14159265f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(u * u + v * v), outer = 1 - soft, inner = outer - band;
      float t = std::clamp(std::min((outer - r) / soft, (r - inner) / soft) + 0.5f, 0.0f, 1.0f);
      if (gaps > 0) {
        // Each gap takes a fifth of its share of the turn, its edges as soft as the band's.
        const float turn = (std::atan2(v, u) + pi) / (2 * pi) * gaps;
        const float from =
            std::fabs(turn - std::floor(turn) - 0.5f) * 2;  // 0 mid-share, 1 at a gap
        const float edge = soft * gaps / (2 * pi * std::max(r, soft));
        t *= std::clamp((0.8f - from) / std::max(edge, 1e-4f) + 0.5f, 0.0f, 1.0f);
      }
      Colour c = colour;
      c.a = colour.a * t;
      Put(p, x, y, c);
    }
  return true;
}

// A cross of the colour, centred on a back of its own: the arms are arm of the side wide and span
// of it long, both shares of the side, the arms within the span.
bool PaintCross(const std::vector<std::string>& options, Picture& p, std::string* error) {
  Colour colour, back{1, 1, 1, 1};
  int size = 32;
  float arm = 0.25f, span = 0.75f;
  const auto share = [](const char* v, float* out) {
    char* end = nullptr;
    *out = std::strtof(v, &end);
    return *end == '\0' && *out > 0 && *out <= 1;
  };
  const SettingReaders readers = {
      {"size", [&size](const char* v) { return ReadSize(v, &size); }},
      {"back", [&back](const char* v) { return ParseColour(v, &back); }},
      {"arm", [&](const char* v) { return share(v, &arm); }},
      {"span", [&](const char* v) { return share(v, &span); }},
  };
  const char* usage =
      "expected picture \"name\" cross r,g,b,a [back=r,g,b,a] [size=n] [arm=f] [span=f]";
  if (!ParseColourAndSettings(usage, options, readers, &colour, error)) return false;
  if (arm > span) {
    *error = std::string(usage) + ", with the arms no wider than the span";
    return false;
  }
  Allocate(p, size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distances of the texel's centre from the middle, in shares of the side.
      const float u = std::fabs((x + 0.5f) / size - 0.5f), v = std::fabs((y + 0.5f) / size - 0.5f);
      const bool across = v < arm * 0.5f && u < span * 0.5f;
      const bool along = u < arm * 0.5f && v < span * 0.5f;
      Put(p, x, y, across || along ? colour : back);
    }
  return true;
}

}  // namespace

bool IsPictureCommand(const std::vector<std::string>& tokens) {
  return !tokens.empty() && tokens[0] == "picture";
}

bool PaintPicture(const std::vector<std::string>& tokens, Picture* picture, std::string* error) {
  if (tokens.size() < 3) {
    *error = "expected picture \"name\" solid|palette|ground|blot|pond|road|river|ring|cross ...";
    return false;
  }
  const std::string& kind = tokens[2];
  const std::vector<std::string> options(tokens.begin() + 3, tokens.end());
  if (kind == "solid") {
    Colour c;
    if (options.size() != 1 || !ParseColour(options[0], &c)) {
      *error = "expected picture \"name\" solid r,g,b,a";
      return false;
    }
    Allocate(*picture, 4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) Put(*picture, x, y, c);
    return true;
  }
  if (kind == "palette") {
    std::vector<Colour> cells;
    std::istringstream in(options.size() == 1 ? options[0] : "");
    std::string item;
    while (std::getline(in, item, ';')) {
      Colour c;
      if (!ParseColour(item, &c)) {
        *error = "bad palette colour " + item;
        return false;
      }
      cells.push_back(c);
    }
    if (cells.empty() || cells.size() > 64) {
      *error = "expected picture \"name\" palette c;c;... (1 to 64 colours)";
      return false;
    }
    int width = 8;
    while (width < static_cast<int>(cells.size()) * 8) width *= 2;
    Allocate(*picture, width, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < width; ++x)
        Put(*picture, x, y, cells[std::min<size_t>(x / 8, cells.size() - 1)]);
    return true;
  }
  if (kind == "ground") return PaintGround(options, *picture, error);
  if (kind == "blot") return PaintBlot(options, *picture, error);
  if (kind == "pond") return PaintPond(options, *picture, error);
  if (kind == "road") return PaintRoad(options, *picture, error);
  if (kind == "river") return PaintRiver(options, *picture, error);
  if (kind == "ring") return PaintRing(options, *picture, error);
  if (kind == "cross") return PaintCross(options, *picture, error);
  *error = "unknown picture kind " + kind;
  return false;
}
