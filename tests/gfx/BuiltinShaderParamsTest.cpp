/*
 * Checks the tables that tie built-in shader parameter names to indices, in both directions, and
 * the storage those indices address. Lookups turn a name into an index or -1, and the name getters
 * turn an index back into one name. Binding uses the state matrix index as the slot to fill in a
 * caller's table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/BuiltinShaderParams.h"

TEST(BuiltinShaderParams, LookupsFindNamesAndAliases) {
  struct Case {
    // Each finder has its own index space, so 14 is both a light attenuation vector and a texture
    // matrix. Matching is case-sensitive: korva_Scale gives 40, korva_scale gives -1.
    int (*find)(const char*);
    const char* name;
    int index;
  } cases[] = {
      {FindBuiltinVector, "glstate_light2_attenuation", 14},
      {FindBuiltinVector, "korva_LightAtten2", 14},
      {FindBuiltinVector, "glstate_light3_diffuse", 3},
      {FindBuiltinVector, "glstate_light1_position", 5},
      {FindBuiltinVector, "lightmap_TexelSize", 71},
      {FindBuiltinVector, "korva_RandomRotation16_TexelSize", 78},
      {FindBuiltinVector, "_glesTextureEnvColor7", 87},
      {FindBuiltinVector, "_glesFogParams", 95},
      {FindBuiltinVector, "korva_Scale", 40},
      {FindBuiltinVector, "korva_scale", -1},
      {FindBuiltinVector, "", -1},
      {FindBuiltinMatrix, "korva_World2Shadow", 2},
      {FindBuiltinMatrix, "korva_World2Shadow3", 5},
      {FindBuiltinMatrix, "_LightMatrix0", 11},
      {FindBuiltinStateMatrix, "glstate_matrix_mvp", 0},
      {FindBuiltinStateMatrix, "glstate_matrix_texture7", 14},
      {FindBuiltinStateMatrix, "_glesNormalMatrix", 15},
      {FindBuiltinTexEnv, "korva_RandomRotation16", 13},
      {FindBuiltinTexEnv, "_DitherMaskLOD", 12},
      {FindBuiltinTexEnv, "_LightTextureB0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.find(c.name), c.index) << c.name;
}

TEST(BuiltinShaderParams, NamesByIndexHaveNoAliases) {
  EXPECT_STREQ(GetBuiltinVectorName(12), "korva_LightAtten0");
  EXPECT_STREQ(GetBuiltinVectorName(63), "white_TexelSize");
  // Index 2 is also found through korva_World2Shadow, but the getter returns just this one
  // spelling.
  EXPECT_STREQ(GetBuiltinMatrixName(2), "_World2Shadow");
  EXPECT_STREQ(GetBuiltinStateMatrixName(6), "glstate_matrix_invtrans_modelview0");
  EXPECT_EQ(GetBuiltinVectorName(96), nullptr);
  // Every vector has a distinct name that finds itself.
  for (int i = 0; i < kShaderVecCount; ++i)
    EXPECT_EQ(FindBuiltinVector(GetBuiltinVectorName(i)), i) << i;
}

TEST(BuiltinShaderParams, BindingStoresOnlyStateMatrices) {
  BuiltinMatrixBinding table[kShaderMatCount];
  EXPECT_TRUE(BindBuiltinStateMatrix(table, "_glesNormalMatrix", 7, 3, 3));
  EXPECT_EQ(table[15].location, 7);
  EXPECT_EQ(table[15].rows, 3);
  EXPECT_FALSE(BindBuiltinStateMatrix(table, "_Color", 9, 4, 4));
  // Slot 15 was bound above, so the loop stops before it; the other slots must still hold the -1
  // of an unbound entry.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(table[i].location, -1);
}

TEST(BuiltinShaderParams, ValuesStartZeroWithLightPositionsOnX) {
  BuiltinShaderParamValues values;
  for (int i = 0; i < kShaderVecCount; ++i) {
    // The four light positions are consecutive and start as (1, 0, 0, 0).
    const bool light = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 4;
    EXPECT_EQ(values.vectors[i], Vector4f(light ? 1.0f : 0.0f, 0, 0, 0)) << i;
  }
  for (const Matrix4x4f& m : values.matrices)
    for (float f : m.m_Data) EXPECT_EQ(f, 0.0f);
}
