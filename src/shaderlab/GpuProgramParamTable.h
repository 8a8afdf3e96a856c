// The parameters of one linked GPU program variant, matched to shader properties by name: value
// parameters (vectors and matrices) with their uniform locations, texture parameters in unit
// order, and the bindings of the device's built-in state matrices.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/BuiltinShaderParams.h"
#include "shaderlab/PropertyName.h"

namespace ShaderLab {

class GpuProgramParamTable {
 public:
  struct ValueParameter {
    PropertyName name;
    int location;
    int arraySize;
    uint8_t rows;
    uint8_t cols;
  };
  struct TextureParameter {
    PropertyName name;
    int unit;
    int dimension;  // 2 for a 2D sampler, 4 for a cube sampler
  };
  enum SortState { kNew = 0, kChanged = 1, kSorted = 2 };

  GpuProgramParamTable();

  void AddVectorParam(int location, int columns, const char* name);
  // A built-in state matrix name fills its built-in slot instead of adding an entry.
  void AddMatrixParam(int location, const char* name, int rows, int columns);
  void AddTextureParam(int unit, const char* name, int dimension);
  void Sort();

  const ValueParameter* FindVectorParam(PropertyName name);
  const ValueParameter* FindMatrixParam(PropertyName name);
  const std::vector<ValueParameter>& GetValueParams();
  const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
  const BuiltinMatrixBinding* GetBuiltinMatrixBindings() const { return m_BuiltinMatrices; }
  SortState GetSortState() const { return m_SortState; }

 private:
  std::vector<ValueParameter> m_ValueParams;
  std::vector<std::pair<PropertyName, int>> m_VectorIndex;
  std::vector<std::pair<PropertyName, int>> m_MatrixIndex;
  std::vector<TextureParameter> m_TextureParams;
  BuiltinMatrixBinding m_BuiltinMatrices[kShaderMatCount];
  SortState m_SortState = kNew;
};

}  // namespace ShaderLab
