// The run-time state behind one texture property: the bound texture, what the property declared
// (dimension, default texture, texgen, matrix property) and the texture transform; plus the
// per-unit record a device applies (TexEnvData), the combiner-word layout and dimension names.
#pragma once

#include <cstdint>

#include "containers/LinkedList.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDeviceTypes.h"
#include "math/Matrix4x4f.h"
#include "shaderlab/PropertyName.h"

namespace ShaderLab {

class PropertySheet;
class TexEnvTexture;
struct ParserTextureProperty;

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "" outside 0..5.
const char* GetTextureDimensionName(int dimension);

// Combiner word: bits 0-7 argument 1, 8-15 operation, 16-23 argument 0, 24-31 scale.
// Source byte: bits 0-1 source (previous, texture, constant, primary), bits 2-3 operand
// (colour, alpha, one minus colour, one minus alpha). Operation byte with bit 7 set: ternary,
// bits 0-3 the third argument's source and operand, bits 5-6 the kind.
enum CombinerSource { kCombPrevious = 0, kCombTexture = 1, kCombConstant = 2, kCombPrimary = 3 };
enum CombinerOperand {
  kCombOperandColor = 0,
  kCombOperandAlpha = 1,
  kCombOperandOneMinusColor = 2,
  kCombOperandOneMinusAlpha = 3
};
enum CombinerOperation {
  kCombReplace = 0,
  kCombModulate = 1,
  kCombAdd = 2,
  kCombAddSigned = 3,
  kCombSubtract = 4,
  kCombLerpCode = 5,
  kCombDot3 = 6,
  kCombDot3RGBA = 7
};
enum CombinerTernaryKind {
  kCombTernaryLerp = 0,
  kCombTernaryMulAdd = 1,
  kCombTernaryMulAddSigned = 2,
  kCombTernaryMulSub = 3
};

inline int CombinerArg1(uint32_t word) { return word & 0xFF; }
inline int CombinerOp(uint32_t word) { return (word >> 8) & 0xFF; }
inline int CombinerArg0(uint32_t word) { return (word >> 16) & 0xFF; }
inline int CombinerScale(uint32_t word) { return (word >> 24) & 0xFF; }
inline bool CombinerIsTernary(uint32_t word) { return (CombinerOp(word) & 0x80) != 0; }
inline int CombinerTernaryKindOf(uint32_t word) { return (CombinerOp(word) >> 5) & 3; }
inline int CombinerSourceOf(int sourceByte) { return sourceByte & 3; }
inline int CombinerOperandOf(int sourceByte) { return (sourceByte >> 2) & 3; }

// The record a device applies to one texture unit.
struct TexEnvData {
  unsigned textureID;
  PropertyName nameID;
  float mipBias;
  uint8_t dimAndTexGen;  // low nibble dimension, high nibble texgen
  uint8_t flags;         // bit 0: matrix is the identity
  Matrix4x4f matrix;
};

class TexEnv {
 public:
  TexEnv();
  TexEnv(const TexEnv& other);
  explicit TexEnv(const ParserTextureProperty& property);
  TexEnv& operator=(const TexEnv&) = delete;
  ~TexEnv();

  // The general bind: texture ID (0: none, the default texture's ID is taken), dimension, the
  // texture or null, and the owning sheet's "_ST" vector or null.
  void SetTexture(unsigned textureID, int dimension, TexEnvTexture* texture,
                  Vector4f* scaleOffsetTarget);
  // Binds a texture to a built-in environment; stores its texel size into texelSizeOut and,
  // when builtinVectorIndex is not -1, into that built-in vector.
  void SetTexture(TexEnvTexture* texture, Vector4f* texelSizeOut, int builtinVectorIndex);
  void SetTextureInfo(unsigned textureID, float uvScaleX, float uvScaleY);

  void ResetTransform();
  void SetScale(float x, float y);
  void SetOffset(float x, float y);
  void SetRotationPivot(float x, float y);
  void SetRotation(float degrees);
  void SetTransformComponent(int index, float value);
  void SetMatrix(const Matrix4x4f& matrix);
  void SetTexGen(int mode) { m_TexGen = mode; }

  // Pushed by the bound texture.
  void SetUVScale(float x, float y);
  void SetMipBias(float bias);
  void NotifyChanged();

  void GetMatrix(const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIdentity) const;
  void PrepareTexEnvData(PropertyName name, const PropertySheet* sheet, TexEnvData& data);
  // PrepareTexEnvData's texture, dimension, texgen, bias and identity flag for a draw, the
  // matrix where it already lies (else built in scratch): no record is filled.
  const Matrix4x4f& PrepareForDraw(const PropertySheet* sheet, Matrix4x4f& scratch,
                                   unsigned& textureID, uint8_t& dimAndTexGen, float& mipBias,
                                   bool& identity);
  // Unlinks from the bound texture's list of users.
  void Unlink() { m_TextureListNode.RemoveFromList(); }

  int m_TexDim;
  int m_DeclaredDim;
  unsigned m_BoundTextureID;
  unsigned m_TextureID;
  ListNode<TexEnv> m_TextureListNode;
  PropertySheet* m_Sheet;
  Vector4f* m_ScaleOffsetTarget;
  float m_UVScale[2];
  float m_MipBias;
  Matrix4x4f m_Matrix;
  PropertyName m_MatrixName;
  float m_Transform[7];  // scale x, y, offset x, y, pivot x, y, rotation degrees
  bool m_IsIdentity;
  int m_TexGen;
  PropertyName m_DefaultTextureName;

 private:
  void ComputeTransformMatrix();
  // Sets the x, y pair of m_Transform at `at`; a pair at its neutral value keeps the identity.
  void SetTransformPair(int at, float x, float y, float neutral);
};

// Logs the dimension mismatch; nothing when declared is "any" or the two are equal.
void CheckTextureDimension(int textureDimension, int declaredDimension);
bool IsTexEnvDimensionSupported(int dimension);

// The environment a stage uses: never null (the fallback table when nothing qualifies).
TexEnv* FindTexEnv(const PropertySheet* sheet, PropertyName name, int dimension);
// Dimension and texgen of the environment the sheet, else the global sheet, holds; -1, -1 when
// none.
void GetTexEnvDimension(const PropertySheet* sheet, PropertyName name, int& outDimension,
                        int& outTexGen);
// Binds the vertex data a texgen mode of a texture unit reads: normals for sphere and cube
// modes, nothing for object-linear, the first texture coordinates to that unit otherwise.
void BindTexGenChannel(ChannelBindings& channels, int texGen, int unit);

// The fallback environment of a dimension (0 to 5); created by StartShaderLab.
TexEnv& GetFallbackTexEnv(int dimension);
void CreateFallbackTexEnvs();
void DestroyFallbackTexEnvs();

// The built-in default texture ID a device binds for a dimension; set by the device that
// creates the built-in textures.
using DefaultTextureIDFunction = unsigned (*)(int dimension);
void SetDefaultTextureIDFunction(DefaultTextureIDFunction function);
unsigned GetDefaultTextureID(int dimension);

}  // namespace ShaderLab
