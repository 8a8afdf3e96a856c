// Shared pieces of the shader-language tests: a started shader language per test and a texture
// stand-in with fixed answers.
#pragma once

#include <gtest/gtest.h>

#include "shaderlab/ShaderLab.h"
#include "shaderlab/TexEnvTexture.h"

class ShaderLabTest : public ::testing::Test {
 protected:
  // The language is started and shut down around each test. A derived fixture with its own SetUp
  // or TearDown has to call these as well.
  void SetUp() override { ShaderLab::StartShaderLab(); }
  void TearDown() override { ShaderLab::ShutdownShaderLab(); }
};

class FakeTexture : public ShaderLab::TexEnvTexture {
 public:
  // Width and height differ by default, so mixing up X and Y changes a result.
  FakeTexture(unsigned id, int dimension, int width = 64, int height = 32)
      : m_ID(id), m_Dimension(dimension), m_Width(width), m_Height(height) {}

  unsigned GetTexEnvTextureID() const override { return m_ID; }
  int GetTexEnvDimension() const override { return m_Dimension; }
  float GetTexEnvUVScaleX() const override { return m_UVScale[0]; }
  float GetTexEnvUVScaleY() const override { return m_UVScale[1]; }
  float GetTexEnvMipBias() const override { return m_MipBias; }
  // The size of a texel is the reciprocal, 1/64 for the default width, so the width must not be
  // zero.
  float GetTexEnvTexelSizeX() const override { return 1.0f / m_Width; }
  float GetTexEnvTexelSizeY() const override { return 1.0f / m_Height; }
  int GetTexEnvDeviceWidth() const override { return m_Width; }
  int GetTexEnvDeviceHeight() const override { return m_Height; }

  // Public, so a test can change the answers after construction.
  float m_UVScale[2] = {1.0f, 1.0f};
  float m_MipBias = 0.0f;

 private:
  unsigned m_ID;
  int m_Dimension;
  int m_Width, m_Height;
};
