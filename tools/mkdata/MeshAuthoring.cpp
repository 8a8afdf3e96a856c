#include "MeshAuthoring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "math/Vector2f.h"
#include "mesh/Mesh.h"

namespace {

struct Shape {
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uvs;
  std::vector<SInt32> triangles;

  // A square face: centre c, axes u and v (half-size), normal n.
  void AddFace(const Vector3f& c, const Vector3f& u, const Vector3f& v, const Vector3f& n) {
    const SInt32 base = static_cast<SInt32>(positions.size());
    const Vector3f corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      positions.push_back(corners[i]);
      normals.push_back(n);
      uvs.push_back(uv[i]);
    }
    // Counter-clockwise seen from the normal's side.
    const bool flip = Dot(Cross(u, v), n) < 0.0f;
    const SInt32 order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) triangles.push_back(base + order[flip ? 5 - i : i]);
  }

  // Appends a triangle wound counter-clockwise seen from the side its vertices' normals face.
  void AddTriangle(SInt32 a, SInt32 b, SInt32 c) {
    const Vector3f n = normals[a] + normals[b] + normals[c];
    if (Dot(Cross(positions[b] - positions[a], positions[c] - positions[a]), n) < 0.0f)
      std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
  }

  struct Vertex {
    Vector3f position, normal;
    Vector2f uv;
  };
  // A grid of (columns + 1) × (rows + 1) vertices made by at(column, row), two triangles a cell.
  template <class At>
  void AddGrid(int columns, int rows, At at) {
    const SInt32 base = static_cast<SInt32>(positions.size());
    for (int row = 0; row <= rows; ++row)
      for (int column = 0; column <= columns; ++column) {
        const Vertex v = at(column, row);
        positions.push_back(v.position);
        normals.push_back(v.normal);
        uvs.push_back(v.uv);
      }
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const SInt32 i00 = base + row * (columns + 1) + column, i10 = i00 + 1;
        const SInt32 i01 = i00 + columns + 1, i11 = i01 + 1;
        AddTriangle(i00, i10, i11);
        AddTriangle(i00, i11, i01);
      }
  }
};

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around the y axis of round shapes

// A round shape around the y axis: ring r of rings + 1 is at height y(r) with radius
// radius(r); the normal's slope follows slope(r) (its y part before normalising).
template <class Y, class Radius, class Slope>
void AddRound(Shape& shape, int rings, Y y, Radius radius, Slope slope) {
  shape.AddGrid(kSegments, rings, [&](int column, int row) {
    const float a = 2.0f * kPi * static_cast<float>(column) / kSegments;
    const float c = std::cos(a), s = std::sin(a);
    Shape::Vertex v;
    v.position = Vector3f(radius(row) * c, y(row), radius(row) * s);
    v.normal = Normalize(Vector3f(c, slope(row), s));
    v.uv = Vector2f(static_cast<float>(column) / kSegments, static_cast<float>(row) / rings);
    return v;
  });
}

// A flat disc at height y facing up or down.
void AddDisc(Shape& shape, float y, float r, bool up) {
  shape.AddGrid(kSegments, 1, [&](int column, int row) {
    const float a = 2.0f * kPi * static_cast<float>(column) / kSegments;
    Shape::Vertex v;
    v.position = Vector3f(row * r * std::cos(a), y, row * r * std::sin(a));
    v.normal = Vector3f(0, up ? 1.0f : -1.0f, 0);
    v.uv = Vector2f(0.5f + 0.5f * row * std::cos(a), 0.5f + 0.5f * row * std::sin(a));
    return v;
  });
}

bool MakeShape(const std::string& name, Shape& shape) {
  const float h = 0.5f;
  if (name == "quad") {
    shape.AddFace({0, 0, 0}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  } else if (name == "cube") {
    shape.AddFace({0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    shape.AddFace({0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    shape.AddFace({h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    shape.AddFace({-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    shape.AddFace({0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    shape.AddFace({0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
  } else if (name == "plane") {
    // 10 × 10 in the xz plane, facing up, 10 cells a side.
    shape.AddGrid(10, 10, [](int column, int row) {
      Shape::Vertex v;
      v.position = Vector3f(5.0f - column, 0, 5.0f - row);
      v.normal = Vector3f(0, 1, 0);
      v.uv = Vector2f(column / 10.0f, row / 10.0f);
      return v;
    });
  } else if (name == "sphere") {
    // Diameter 1; 16 rings from the bottom pole to the top one.
    const int rings = 16;
    auto angle = [=](int row) { return kPi * static_cast<float>(row) / rings; };
    AddRound(
        shape, rings, [&](int row) { return -h * std::cos(angle(row)); },
        [&](int row) { return h * std::sin(angle(row)); },
        [&](int row) { return -std::cos(angle(row)) / std::max(std::sin(angle(row)), 1e-6f); });
  } else if (name == "cylinder") {
    // Diameter 1, height 2, closed at both ends.
    AddRound(
        shape, 1, [](int row) { return row == 0 ? -1.0f : 1.0f; }, [=](int) { return h; },
        [](int) { return 0.0f; });
    AddDisc(shape, 1.0f, h, true);
    AddDisc(shape, -1.0f, h, false);
  } else if (name == "capsule") {
    // Diameter 1, height 2: two half spheres joined by a cylinder; 8 rings each half.
    const int half = 8;
    auto angle = [=](int row) {
      return 0.5f * kPi * static_cast<float>(row <= half ? row : row - 1) / half;
    };
    auto offset = [=](int row) { return row <= half ? -h : h; };
    AddRound(
        shape, 2 * half + 1, [&](int row) { return offset(row) - h * std::cos(angle(row)); },
        [&](int row) { return h * std::sin(angle(row)); },
        [&](int row) { return -std::cos(angle(row)) / std::max(std::sin(angle(row)), 1e-6f); });
  } else if (name == "triangle") {
    shape.positions = {{-h, -h, 0}, {0, h, 0}, {h, -h, 0}};
    shape.normals.assign(3, Vector3f(0, 0, -1));
    shape.uvs = {{0, 0}, {0.5f, 1}, {1, 0}};
    shape.triangles = {0, 1, 2};
  } else {
    return false;
  }
  return true;
}

// Points "x,z;x,z;..." in the xz plane; false when one is not two finite numbers.
bool ParsePoints(const std::string& text, std::vector<Vector2f>* points) {
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(';', at), text.size());
    const std::string point = text.substr(at, end - at);
    const size_t comma = point.find(',');
    if (comma == std::string::npos) return false;
    char *endX = nullptr, *endZ = nullptr;
    const std::string xs = point.substr(0, comma), zs = point.substr(comma + 1);
    const float x = std::strtof(xs.c_str(), &endX), z = std::strtof(zs.c_str(), &endZ);
    if (xs.empty() || zs.empty() || *endX != '\0' || *endZ != '\0' || !std::isfinite(x) ||
        !std::isfinite(z))
      return false;
    points->push_back(Vector2f(x, z));
    at = end + 1;
  }
  return true;
}

// A flat band of the width along the points (a road) facing up: u runs across it from 0 to 1,
// v along it, one unit of v a width's length, so a picture repeating along v follows the band
// round its bends. At each inner point the band's sides meet on the bisector of the bend.
bool MakeStrip(const std::vector<Vector2f>& points, float width, Shape& shape) {
  if (points.size() < 2) return false;
  std::vector<Vector2f> along;        // unit direction of each piece
  std::vector<float> distance{0.0f};  // along the band to each point
  for (size_t i = 1; i < points.size(); ++i) {
    const Vector2f d = points[i] - points[i - 1];
    const float length = Magnitude(d);
    if (!(length > 1e-4f)) return false;
    along.push_back(d / length);
    distance.push_back(distance.back() + length);
  }
  const float half = width * 0.5f;
  shape.AddGrid(1, static_cast<int>(points.size()) - 1, [&](int column, int row) {
    const size_t i = static_cast<size_t>(row);
    // The side's direction: the pieces' normals averaged, stretched so the band keeps its
    // width (held to three widths at the sharpest bends).
    const Vector2f before = along[i > 0 ? i - 1 : 0], after = along[std::min(i, along.size() - 1)];
    Vector2f side = Vector2f(-before.y, before.x) + Vector2f(-after.y, after.x);
    const float length = Magnitude(side);
    side = length > 1e-4f ? side / length : Vector2f(-before.y, before.x);
    const float stretch =
        std::min(1.0f / std::max(Dot(side, Vector2f(-after.y, after.x)), 1e-3f), 3.0f);
    const Vector2f at = points[i] + side * (half * stretch * (column == 0 ? 1.0f : -1.0f));
    Shape::Vertex v;
    v.position = Vector3f(at.x, 0, at.y);
    v.normal = Vector3f(0, 1, 0);
    v.uv = Vector2f(static_cast<float>(column), distance[i] / width);
    return v;
  });
  return true;
}

void Store(const std::string& name, const Shape& shape, bool compressed, Mesh& mesh) {
  mesh.Reset();
  mesh.SetName(name.c_str());
  const UInt32 n = static_cast<UInt32>(shape.positions.size());
  mesh.SetVertices(shape.positions.data(), n);
  mesh.SetChannelArray(kVertexChannelNormal, shape.normals.data(), n, "normals");
  mesh.SetChannelArray(kVertexChannelUV, shape.uvs.data(), n, "uv");
  mesh.SetTriangles(shape.triangles.data(), static_cast<UInt32>(shape.triangles.size()));
  mesh.RecalculateBounds();
  mesh.SetMeshCompression(compressed ? 2 : 0);
}

}  // namespace

bool IsMeshCommand(const std::vector<std::string>& tokens) {
  return !tokens.empty() && tokens[0] == "mesh";
}

bool AuthorMesh(const std::vector<std::string>& tokens, Mesh& mesh, std::string* error) {
  const std::string usage = "expected mesh \"name\" " + std::string(kMeshShapes) +
                            " [compressed], plane tiles=n or strip width=w x,z;x,z;...";
  if (tokens.size() < 3) {
    *error = usage;
    return false;
  }
  std::vector<std::string> settings(tokens.begin() + 3, tokens.end());
  const bool compressed = !settings.empty() && settings.back() == "compressed";
  if (compressed) settings.pop_back();
  Shape shape;
  if (tokens[2] == "strip") {
    float width = 0;
    std::vector<Vector2f> points;
    for (const std::string& setting : settings) {
      if (setting.rfind("width=", 0) == 0) {
        char* end = nullptr;
        width = std::strtof(setting.c_str() + 6, &end);
        if (*end != '\0' || !(width > 0) || !std::isfinite(width)) width = 0;
      } else if (!ParsePoints(setting, &points)) {
        points.clear();
        break;
      }
    }
    if (width <= 0 || !MakeStrip(points, width, shape)) {
      *error = "expected mesh \"name\" strip width=w x,z;x,z;... (two points or more, apart)";
      return false;
    }
  } else if (tokens[2] == "plane" && settings.size() == 1 && settings[0].rfind("tiles=", 0) == 0) {
    const int tiles = std::atoi(settings[0].c_str() + 6);
    if (tiles < 1 || tiles > 1024 || settings[0] != "tiles=" + std::to_string(tiles)) {
      *error = "expected plane tiles=n, n from 1 to 1024, not " + settings[0];
      return false;
    }
    MakeShape("plane", shape);
    for (Vector2f& uv : shape.uvs) uv *= static_cast<float>(tiles);
  } else if (!settings.empty()) {
    *error = usage;
    return false;
  } else if (!MakeShape(tokens[2], shape)) {
    *error = "unknown mesh shape " + tokens[2];
    return false;
  }
  Store(tokens[1], shape, compressed, mesh);
  return true;
}

bool AuthorMeshShape(const std::string& name, const std::string& shapeName, bool compressed,
                     Mesh& mesh, std::string* error) {
  Shape shape;
  if (!MakeShape(shapeName, shape)) {
    *error = "unknown mesh shape " + shapeName;
    return false;
  }
  Store(name, shape, compressed, mesh);
  return true;
}
