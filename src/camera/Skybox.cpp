/*
 * Draws a skybox material as a large cube centred on the camera. RenderSkybox saves the device
 * matrices, places the cube, takes its projection from SkyboxProjection and picks a subshader; the
 * pass count then decides between one face per pass and the whole cube in each pass. Its early
 * returns all come before the save, so a save is always paired with the restore at the end.
 */
#include "camera/Skybox.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "camera/Camera.h"
#include "camera/CameraUtility.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/SubShader.h"
#include "shaders/Shader.h"

IMPLEMENT_OBJECT_CLASS(Skybox, false)

const float kSkyboxCube[24][5] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},    {1, -1, 1, 1, 0},  {-1, -1, 1, 0, 0}, {1, 1, -1, 0, 1},
    {-1, 1, -1, 1, 1},  {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}, {1, 1, 1, 0, 1},   {1, 1, -1, 1, 1},
    {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},   {-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},
    {-1, -1, -1, 0, 0}, {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},   {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},   {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}};

namespace {

// The subshader the shader draws with: the first chosen for any path, else the first.
int ActiveSubShader(const ShaderLab::IntShader& shader) {
  // Keeps the lowest non-negative index of the four paths: answers of -1, 2, 1, -1 give 1. With no
  // choice made the result is 0, which is valid because RenderSkybox has turned away a shader
  // without subshaders.
  int best = -1;
  for (int path = 0; path < 4; ++path) {
    const int chosen = shader.GetChosenSubShader(path);
    if (chosen >= 0 && (best < 0 || chosen < best)) best = chosen;
  }
  return best >= 0 ? best : 0;
}

}  // namespace

Matrix4x4f SkyboxProjection(const Camera& camera) {
  const float nearPlane = camera.GetNear() * 0.01f;
  Matrix4x4f projection;  // identity: a square 90-degree perspective once the depth is set
  if (!camera.GetOrthographic()) projection = camera.BuildProjection(nearPlane);
  // For a perspective camera, a point at distance d gets a depth of about 0.999999 - 2 * nearPlane
  // / d: -1 at nearPlane, and just under 1 however far away the cube lies.
  projection.Get(2, 2) = std::bit_cast<float>(0xBF7FFFEFu);
  projection.Get(3, 2) = -1.0f;
  projection.Get(2, 3) = std::bit_cast<float>(0xBFFFFFF8u) * nearPlane;
  return projection;
}

void RenderSkybox(Korva::Material* material, const Camera& camera) {
  if (material == nullptr) return;
  Shader* shader = material->GetShader();
  ShaderLab::IntShader* lab = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
  if (lab == nullptr || lab->GetSubShaderCount() == 0) return;
  GfxDevice& device = GetGfxDevice();
  SavedDeviceMatrices saved;
  SaveDeviceMatrices(saved);
  const float scale = camera.GetFar() * 10.0f;
  Matrix4x4f world;
  world.SetScale(Vector3f(scale, scale, scale));
  const Vector3f position = camera.GetPosition();
  world.Get(0, 3) = position.x;
  world.Get(1, 3) = position.y;
  world.Get(2, 3) = position.z;
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(SkyboxProjection(camera));
  const int sub = ActiveSubShader(*lab);
  const int passes = lab->GetSubShader(sub).GetValidPassCount();
  // With six passes, pass n draws rows 4n to 4n + 3 of the table, so pass 2 takes rows 8 to 11.
  // The faces in kSkyboxCube must therefore stay in the order of the passes.
  if (passes == 6) {
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int face = 0; face < 6; ++face) {
      void* vertices = nullptr;
      if (!vbo.GetChunk(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, 4, 0, kDrawQuads,
                        &vertices, nullptr))
        continue;
      std::memcpy(vertices, kSkyboxCube[face * 4], sizeof(float) * 5 * 4);
      vbo.ReleaseChunk(4, 0);
      if (const ChannelBindings* channels = material->SetPassWithShader(face, shader, sub))
        vbo.DrawChunk(*channels);
    }
  } else {
    for (int p = 0; p < passes; ++p) {
      material->SetPassWithShader(p, shader, sub);
      device.ImmediateBegin(kPrimitiveQuads);
      for (const float* v : kSkyboxCube) {
        // The corner position doubles as a three-component texture coordinate, a direction from
        // the cube's centre; the table's u and v are not used here.
        device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        device.ImmediateVertex(v[0], v[1], v[2]);
      }
      device.ImmediateEnd();
    }
  }
  RestoreDeviceMatrices(saved);
}
