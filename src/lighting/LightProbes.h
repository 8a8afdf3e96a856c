// LightProbes: the level's baked light probes (positions and nine RGB spherical-harmonic
// coefficients each) over a tetrahedralisation with outer cells beyond the hull, and the
// tetrahedron walk that interpolates the coefficients at a position.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vector3f.h"

class Renderer;

struct LightProbeTetrahedron {
  // An inner cell uses four probes; an outer cell (an infinite prism from a hull triangle) the
  // first three, with a negative fourth: -1 for a cubic ray parameter, others a quadratic.
  int32_t indices[4] = {0, 0, 0, 0};
  int32_t neighbors[4] = {-1, -1, -1, -1};  // neighbour i lies across the face opposite vertex i
  // Inner: a column-major 3×3 matrix and three unused floats. Outer: the 3×3 matrix and a
  // translation that give the polynomial's coefficients of a position.
  float matrix[12] = {};
};

class LightProbes {
 public:
  std::vector<Vector3f> positions;
  std::vector<LightProbeTetrahedron> tetrahedra;
  std::vector<Vector3f> hullRays;   // one per probe
  std::vector<float> coefficients;  // 27 per probe, coefficient-major

  int GetTetrahedronCount() const { return static_cast<int>(tetrahedra.size()); }

  // Barycentric weights of the position in cell index; for an outer cell t is the ray parameter.
  void GetBarycentric(int index, const Vector3f& position, float weights[4], float& t) const;
  // The walk from start; returns the cell or -1 and the number of steps taken.
  int FindTetrahedron(const Vector3f& position, int start, int& steps) const;
  // Fills 27 outputs (zero when no cell is found); index is in/out, the renderer's cached cell is
  // used when index is out of range.
  void InterpolateAt(const Vector3f& position, Renderer* renderer, float out[27], int& index,
                     float weights[4], int& steps) const;
  void InterpolateForRenderer(const Vector3f& position, Renderer& renderer, float out[27]) const;

  // Fills each inner cell's matrix from the positions and each outer cell's polynomial from the
  // positions and hull rays (cells are given by their indices and neighbours).
  void ComputeCellMatrices();

  // A probe set from a Delaunay tetrahedralisation of its positions (four probe indices and
  // four neighbours per cell, -1 across the hull): adds an outer cell beyond every hull face,
  // the hull rays (mean of the adjacent hull normals) and all cell matrices. Coefficients are
  // 27 per probe.
  static LightProbes Build(const std::vector<Vector3f>& positions,
                           const std::vector<float>& coefficients,
                           const std::vector<int32_t>& cellIndices,
                           const std::vector<int32_t>& cellNeighbors);
};

// The level's probe set, or null.
LightProbes* GetLightProbes();
// Installs the probe set the level uses (not owned); null removes it.
void SetLightProbes(LightProbes* probes);
