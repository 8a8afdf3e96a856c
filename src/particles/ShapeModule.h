// ShapeModule: places new particles in or on a volume (sphere, hemisphere, cone, box) or on a
// mesh (vertices, edges, triangles chosen by area) and turns their start direction.
#pragma once

#include <vector>

#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "particles/ParticleSystemModule.h"

class Mesh;
class Object;
class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleShapeType {
  kShapeSphere = 0,
  kShapeSphereShell = 1,
  kShapeHemisphere = 2,
  kShapeHemisphereShell = 3,
  kShapeCone = 4,
  kShapeBox = 5,
  kShapeMesh = 6,
};
enum ParticleMeshPlacement { kPlacementVertex = 0, kPlacementEdge = 1, kPlacementTriangle = 2 };

// One triangle of the emitting mesh, with its area.
struct MeshTriangleData {
  float area;
  uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule {
 public:
  ShapeModule();
  ~ShapeModule() override;
  const char* GetName() const override { return "ShapeModule"; }
  static const char* GetTypeString() { return "ShapeModule"; }
  void CheckConsistency() override;

  void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& ro);
  void Start(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
             ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t);

  // Resolves "m_Mesh", moves the user link to it and builds the triangle table.
  void SetMesh(ParticleSystem* system);
  void RebuildTriangles();
  void ClearMesh();

  const std::vector<MeshTriangleData>& GetTriangles() const { return m_Triangles; }
  float GetTotalTriangleArea() const { return m_TotalArea; }
  Rand& GetRandom() { return m_Random; }

  int type = kShapeCone;
  float radius = 1.0f;
  float angle = 25.0f;
  float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
  int placementMode = kPlacementVertex;
  PPtr<Mesh> m_Mesh;
  bool randomDirection = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
  }

 private:
  void StartOnMesh(ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex);
  void Finish(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& matrix, Vector3f p,
              Vector3f d);

  Mesh* m_ResolvedMesh = nullptr;
  std::vector<MeshTriangleData> m_Triangles;
  float m_TotalArea = 0.0f;
  ListNode<Object> m_MeshUser;
  Rand m_Random{0};
};

// The shape's sampling kernels, each drawing from r in a fixed order.
Vector3f ParticleRandomUnitVector(Rand& r);
Vector3f ParticleRandomPointInUnitBall(Rand& r);
Vector2f ParticleRandomPointInUnitDisc(Rand& r);
