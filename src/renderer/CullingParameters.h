// CullingParameters: what a camera hands the scene registry for one cull (planes, masks, per-layer
// distances, its position and world-to-clip matrix), plus two slots the registry fills during it.
#pragma once

#include <cstdint>

#include "geometry/Intersection.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"

struct OcclusionBuffer;

enum LayerCullMode { kLayerCullNone = 0, kLayerCullPlanar = 1, kLayerCullSpherical = 2 };

struct CullingParameters {
  static constexpr int kMaxPlanes = 10;
  static constexpr int kLayerCount = 32;

  Vector3f lodPosition;
  float lodFieldOfView = 60.0f;
  float lodOrthoSize = 0.0f;
  int32_t lodViewportHeight = 0;
  Plane planes[kMaxPlanes];
  int32_t planeCount = 0;
  uint32_t cullingMask = 0xFFFFFFFFu;
  float layerCullDistances[kLayerCount] = {};
  int32_t layerCullMode = kLayerCullPlanar;
  bool isOrthographic = false;
  bool useOcclusion = true;
  // Filled and cleared by the scene registry during a cull.
  const uint8_t* lodMasks = nullptr;
  OcclusionBuffer* occlusionBuffer = nullptr;
  Matrix4x4f worldToClipMatrix;
  Vector3f position;
};
