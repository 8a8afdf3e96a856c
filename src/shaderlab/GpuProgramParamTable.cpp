/*
 * Collects the parameters of a GPU program and answers lookups by name. Adding a value just
 * appends it and marks the table changed; the next lookup or GetValueParams call sorts the values
 * and rebuilds two lists, one for vectors and one for matrices, that hold positions in the sorted
 * array. Pointers and references to values are therefore good only until another value is added.
 */
#include "shaderlab/GpuProgramParamTable.h"

#include <algorithm>

namespace ShaderLab {

GpuProgramParamTable::GpuProgramParamTable() = default;

void GpuProgramParamTable::AddVectorParam(int location, int columns, const char* name) {
  m_ValueParams.push_back({PropertyName(name), location, 1, 1, static_cast<uint8_t>(columns)});
  m_SortState = kChanged;
}

void GpuProgramParamTable::AddMatrixParam(int location, const char* name, int rows, int columns) {
  // A recognised built-in matrix goes into m_BuiltinMatrices alone, so the value list and its sort
  // state stay as they were.
  if (BindBuiltinStateMatrix(m_BuiltinMatrices, name, location, rows, columns)) return;
  m_ValueParams.push_back(
      {PropertyName(name), location, 1, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns)});
  m_SortState = kChanged;
}

void GpuProgramParamTable::AddTextureParam(int unit, const char* name, int dimension) {
  m_TextureParams.push_back({PropertyName(name), unit, dimension});
}

void GpuProgramParamTable::Sort() {
  if (m_SortState != kChanged) return;
  // A stable sort keeps equal names in the order they were added, so Find, which takes the first
  // match, returns the earliest one.
  std::stable_sort(
      m_ValueParams.begin(), m_ValueParams.end(),
      [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; });
  m_VectorIndex.clear();
  m_MatrixIndex.clear();
  for (int i = 0; i < static_cast<int>(m_ValueParams.size()); ++i) {
    // The row count alone decides, so a matrix added with one row is found as a vector.
    auto& index = m_ValueParams[i].rows == 1 ? m_VectorIndex : m_MatrixIndex;
    index.emplace_back(m_ValueParams[i].name, i);
  }
  m_SortState = kSorted;
}

static const GpuProgramParamTable::ValueParameter* Find(
    const std::vector<std::pair<PropertyName, int>>& index,
    const std::vector<GpuProgramParamTable::ValueParameter>& values, PropertyName name) {
  for (const auto& entry : index)
    if (entry.first == name) return &values[entry.second];
  return nullptr;
}

const GpuProgramParamTable::ValueParameter* GpuProgramParamTable::FindVectorParam(
    PropertyName name) {
  Sort();
  return Find(m_VectorIndex, m_ValueParams, name);
}

const GpuProgramParamTable::ValueParameter* GpuProgramParamTable::FindMatrixParam(
    PropertyName name) {
  Sort();
  return Find(m_MatrixIndex, m_ValueParams, name);
}

const std::vector<GpuProgramParamTable::ValueParameter>& GpuProgramParamTable::GetValueParams() {
  Sort();
  return m_ValueParams;
}

}  // namespace ShaderLab
