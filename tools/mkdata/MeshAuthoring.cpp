#include "MeshAuthoring.h"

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
};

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

}  // namespace

bool IsMeshCommand(const std::vector<std::string>& tokens) {
  return !tokens.empty() && tokens[0] == "mesh";
}

bool AuthorMesh(const std::vector<std::string>& tokens, Mesh& mesh, std::string* error) {
  if (tokens.size() != 3 && tokens.size() != 4) {
    *error = "expected mesh \"name\" quad|cube|triangle [compressed]";
    return false;
  }
  Shape shape;
  if (!MakeShape(tokens[2], shape)) {
    *error = "unknown mesh shape " + tokens[2];
    return false;
  }
  if (tokens.size() == 4 && tokens[3] != "compressed") {
    *error = "expected compressed, not " + tokens[3];
    return false;
  }
  mesh.Reset();
  mesh.SetName(tokens[1].c_str());
  const UInt32 n = static_cast<UInt32>(shape.positions.size());
  mesh.SetVertices(shape.positions.data(), n);
  mesh.SetChannelArray(kVertexChannelNormal, shape.normals.data(), n, "normals");
  mesh.SetChannelArray(kVertexChannelUV, shape.uvs.data(), n, "uv");
  mesh.SetTriangles(shape.triangles.data(), static_cast<UInt32>(shape.triangles.size()));
  mesh.RecalculateBounds();
  mesh.SetMeshCompression(tokens.size() == 4 ? 2 : 0);
  return true;
}
