/*
 * Checks what the OpenGL ES 2.0 device works out between its state setters and a draw. The setters
 * store state, and BeforeDrawCall turns it into matrix uploads, built-in vectors and property
 * uniforms. Most matrix and program tests replace the program hooks, so that no real shader is
 * needed and each upload can be caught and compared with a value computed here. Others look at the
 * fixed-function key, texture units and combiners, or draw through immediate mode and read back
 * statistics and pixels. Hooks and captured uploads are shared static state, so they have to be
 * reset or cleared between uses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DeviceTestContext.h"
#include "LogCapture.h"
#include "TestProgramGLES20.h"
#include "gfx/GpuProgram.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GpuProgramsGLES20.h"
#include "math/VectorKernels.h"

namespace {

class GLES20DrawPreparation : public DeviceTestContext {
 protected:
  // The downcast holds because the fixture's GlesVersion() is not overridden here and returns 2.
  GfxDeviceGLES20& Dev() { return static_cast<GfxDeviceGLES20&>(*m_Device); }
  const Vector4f& Builtin(int index) { return m_Device->GetBuiltinParamValues().vectors[index]; }
};

// Records the matrices BeforeDrawCall uploads, by location (= the state-matrix index).
struct MatrixCapture {
  // Static because the GL entry points are plain functions with no place for a context argument.
  // The floats are copied out, as the caller's pointer need not outlast the call.
  static inline std::vector<std::pair<int, std::vector<float>>> uploads;
  static void GL_APIENTRY Matrix4(GLint location, GLsizei, GLboolean, const GLfloat* v) {
    uploads.push_back({location, std::vector<float>(v, v + 16)});
  }
  static void GL_APIENTRY Matrix3(GLint location, GLsizei, GLboolean, const GLfloat* v) {
    uploads.push_back({location, std::vector<float>(v, v + 9)});
  }
  // Returns the first upload recorded for a location, so the list must be cleared before a draw
  // whose values matter. The result is null when nothing was sent there, and it points into the
  // list, so clearing the list invalidates it.
  static const std::vector<float>* Find(int location) {
    for (const auto& u : uploads)
      if (u.first == location) return &u.second;
    return nullptr;
  }
};

// One table for all tests of this file. BindAll rewrites every location whenever it is called,
// which undoes changes another test made to it.
BuiltinMatrixBinding gAllBindings[kShaderMatCount];

const BuiltinMatrixBinding* BindAll(GfxDeviceGLES20&, const FixedFunctionStateGLES20&,
                                    const ShaderLab::PropertySheet*) {
  for (int i = 0; i < kShaderMatCount; ++i) gAllBindings[i].location = i;
  return gAllBindings;
}

// While it lives: every built-in matrix bound at its own index as location, and the matrices the
// draws upload recorded in MatrixCapture.
struct MatrixUploads {
  // The recorder is a member and therefore already constructed when this body redirects its
  // forwarding functions. Matrix uploads end in MatrixCapture instead of GL, where these made-up
  // locations would belong to no program.
  MatrixUploads() {
    GpuProgramHooksGLES20 hooks;
    hooks.applyFixedFunction = BindAll;
    SetGpuProgramHooksGLES20(hooks);
    rec.forward().UniformMatrix4fv = MatrixCapture::Matrix4;
    rec.forward().UniformMatrix3fv = MatrixCapture::Matrix3;
    MatrixCapture::uploads.clear();
  }
  // The hooks are reset here, before the recorder member is destroyed.
  ~MatrixUploads() { SetGpuProgramHooksGLES20(GpuProgramHooksGLES20()); }
  GLCallRecorder rec;
};

}  // namespace

TEST_F(GLES20DrawPreparation, MatricesAreDerivedAtTheDraw) {
  MatrixUploads capture;

  Matrix4x4f world;
  // Uniform scale 2 without rotation, moved to (1, 2, 3): simple enough to work out the expected
  // elements below by hand.
  world.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
  Matrix4x4f view;
  view.SetPosition(Vector3f(0, 0, -5));
  Matrix4x4f proj;
  proj.SetPerspective(60, 1, 0.3f, 100);
  m_Device->SetWorldMatrix(world);
  m_Device->SetViewMatrix(view);  // resets the world matrix
  EXPECT_EQ(m_Device->GetWorldMatrix()[12], 0.0f);
  m_Device->SetWorldMatrix(world);
  m_Device->SetProjectionMatrix(proj);
  m_Device->SetNormalizationMode(kNormalizationScale, false);
  // Has to match the world's scale of 2; the device uses it to take the scale out of the matrices
  // checked below.
  m_Device->SetBuiltinScale(0.5f);  // 1 / uniform scale
  m_Device->BeforeDrawCall(false);

  Matrix4x4f worldView, mvp;
  // The third argument receives first x second, so the two calls build projection x view x world.
  MultiplyMatrices4x4(&view, &world, &worldView);
  MultiplyMatrices4x4(&proj, &worldView, &mvp);
  const std::vector<float>* m = MatrixCapture::Find(kShaderMatMVP);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((*m)[i], mvp[i]) << i;
  m = MatrixCapture::Find(kShaderMatModelView);
  EXPECT_FLOAT_EQ((*m)[14], -2.0f);  // 3 - 5
  // _World2Object: the world with its scale taken out by korva_Scale.w, inverted.
  m = MatrixCapture::Find(kShaderMatWorld2Object);
  // Scaling the axes by 2 x 0.5 gives 1 while the translation stays 1, so the inverse has 1 and
  // -1. A plain inverse of the world would give 0.5 and -0.5.
  EXPECT_FLOAT_EQ((*m)[0], 1.0f);
  EXPECT_FLOAT_EQ((*m)[12], -1.0f);
  // The normal matrix is the rotation part of world-view, scaled the same way.
  m = MatrixCapture::Find(kShaderMatNormalMatrix);
  ASSERT_EQ(m->size(), 9u);
  EXPECT_FLOAT_EQ((*m)[0], 1.0f);
  EXPECT_FLOAT_EQ((*m)[1], 0.0f);
  // The inverse transpose of world-view: scale 2 becomes 0.5.
  m = MatrixCapture::Find(kShaderMatInvTransModelView);
  EXPECT_FLOAT_EQ((*m)[0], 0.5f);
  // The inverse of world-view moves x by -1 / 2 = -0.5; transposing takes that from element 12 to
  // element 3.
  EXPECT_FLOAT_EQ((*m)[3], -0.5f);  // the translation, transposed into the last row
  // Texture matrices of units not in use are identity.
  m = MatrixCapture::Find(kShaderMatTexture0 + 3);
  EXPECT_FLOAT_EQ((*m)[0], 1.0f);
  EXPECT_FLOAT_EQ((*m)[12], 0.0f);
}

// The products are kept while world, view and projection stay what they were (an object's next
// pass sets its world matrix again): over a seeded run of settings, with matrices that repeat,
// every draw uploads exactly the products made afresh from the matrices it was given.
TEST_F(GLES20DrawPreparation, KeptProductsAreTheFreshOnesOverSeededSettings) {
  MatrixUploads capture;
  uint32_t seed = 12345;
  // A linear congruential generator whose unsigned arithmetic wraps by definition, so each run
  // repeats the same settings. The low bits of such a generator have short cycles, hence the shift
  // by 8. Results run from 0 to n - 1, and n must not be 0.
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Kind 0 makes a world matrix, 1 a view, and other values a projection. The few possible values
  // make repeats likely, which is what the kept products need to be tested.
  const auto matrix = [&](int kind) {
    Matrix4x4f m;
    if (kind == 0) {
      const float a = 0.1f * static_cast<float>(next(60));
      m.SetTRS(Vector3f(static_cast<float>(next(9)), 1, -2),
               Quaternionf(0, std::sin(a), 0, std::cos(a)),
               Vector3f(1 + 0.5f * static_cast<float>(next(3)), 1, 1));
    } else if (kind == 1) {
      m.SetPosition(Vector3f(0, static_cast<float>(next(4)), -5));
    } else {
      m.SetPerspective(40.0f + 10.0f * static_cast<float>(next(3)), 1.5f, 0.3f, 100);
    }
    return m;
  };
  // A pool of three worlds: picking from it again and again sets equal matrices on the device in
  // different orders.
  Matrix4x4f worlds[3] = {matrix(0), matrix(0), matrix(0)};
  Matrix4x4f world = worlds[0], view = matrix(1), projection = matrix(2);
  m_Device->SetViewMatrix(view);
  m_Device->SetProjectionMatrix(projection);
  for (int step = 0; step < 300; ++step) {
    // Seven of the ten outcomes set a world from the pool; a new view, a new projection and a
    // changed pool entry get one each.
    const uint32_t what = next(10);
    if (what == 0) {
      view = matrix(1);
      m_Device->SetViewMatrix(view);  // resets the world matrix to identity
      world = Matrix4x4f();
    } else if (what == 1) {
      projection = matrix(2);
      m_Device->SetProjectionMatrix(projection);
    } else if (what == 2) {
      // Changes only the pool. The device is told nothing, so this draw must still use the world
      // it was last given.
      worlds[next(3)] = matrix(0);
    } else {
      world = worlds[next(3)];  // often the matrix the last draw had
      m_Device->SetWorldMatrix(world);
    }
    MatrixCapture::uploads.clear();
    m_Device->BeforeDrawCall(false);
    Matrix4x4f worldView, mvp;
    MultiplyMatrices4x4(&view, &world, &worldView);
    MultiplyMatrices4x4(&projection, &worldView, &mvp);
    const std::vector<float>* uploaded = MatrixCapture::Find(kShaderMatMVP);
    ASSERT_NE(uploaded, nullptr);
    // Compared byte for byte, not within a tolerance: a kept product has to equal the one the same
    // multiplication gives now.
    ASSERT_EQ(0, std::memcmp(uploaded->data(), mvp.m_Data, sizeof mvp.m_Data)) << "step " << step;
    uploaded = MatrixCapture::Find(kShaderMatModelView);
    ASSERT_EQ(0, std::memcmp(uploaded->data(), worldView.m_Data, sizeof worldView.m_Data))
        << "step " << step;
  }
}

// The matrices the device holds (world, projection, a unit's own texture matrix) are sent as
// held, and every other unit's as identity, in the bindings' order, over seeded settings that
// mix in units whose matrices are built at the draw (a sphere map or eye-linear texgen).
TEST_F(GLES20DrawPreparation, HeldMatricesAreSentAsHeldOverSeededSettings) {
  MatrixUploads capture;
  uint32_t seed = 777;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Multiples of 0.25 from -4 to 4, which a float holds exactly.
  const auto any = [&] { return 0.25f * static_cast<float>(next(33)) - 4.0f; };
  // The order matters: indices 0 and 1 leave the unit's matrix as held, while 2 and 3 have it
  // built at the draw. The check further down relies on this with gens[unit] >= 2.
  const TexGenMode kGens[] = {kTexGenDisabled, kTexGenObject, kTexGenSphereMap, kTexGenEyeLinear};
  TextureCombinersHandle* combiners[4];
  // Handles for 0 to 3 stages. Applying one changes how many texture units count as in use.
  for (int k = 0; k < 4; ++k) combiners[k] = m_Device->CreateTextureCombiners(k, nullptr);
  Matrix4x4f world, projection;
  int gens[8] = {};
  bool identity[8];
  Matrix4x4f textures[8];
  for (bool& i : identity) i = true;
  for (int step = 0; step < 200; ++step) {
    const float a = 0.1f * static_cast<float>(next(60));
    world.SetTRS(Vector3f(any(), any(), any()), Quaternionf(0, std::sin(a), 0, std::cos(a)),
                 Vector3f(1, 1 + static_cast<float>(next(3)), 1));
    m_Device->SetWorldMatrix(world);
    if (next(4) == 0) {
      projection.SetPerspective(30.0f + static_cast<float>(next(60)), 1.5f, 0.3f, 100);
      m_Device->SetProjectionMatrix(projection);
    }
    if (next(3) == 0) m_Device->SetTextureCombiners(combiners[next(4)], nullptr);
    for (int n = static_cast<int>(next(3)); n > 0; --n) {
      const int unit = static_cast<int>(next(8));
      m_Device->SetTexture(unit, 100 + unit, kTexDim2D);
      gens[unit] = static_cast<int>(next(4));
      identity[unit] = next(3) == 0;
      // Random values are passed even when the unit is declared identity. The flag must win, so
      // the local copy is then set to identity to match.
      for (float& v : textures[unit].m_Data) v = any();
      m_Device->SetTextureTransform(unit, kTexDim2D, kGens[gens[unit]], identity[unit],
                                    textures[unit].m_Data);
      if (identity[unit]) textures[unit] = Matrix4x4f();
    }
    MatrixCapture::uploads.clear();
    m_Device->BeforeDrawCall(false);
    // BindAll gives every matrix a location, so each draw sends all of them, once and in table
    // order.
    ASSERT_EQ(MatrixCapture::uploads.size(), static_cast<size_t>(kShaderMatCount));
    for (int i = 0; i < kShaderMatCount; ++i)
      ASSERT_EQ(MatrixCapture::uploads[static_cast<size_t>(i)].first, i) << "step " << step;
    const auto sent = [&](int index, const Matrix4x4f& expected) {
      // 64 bytes are the 16 floats of a matrix. Find cannot return null here, because the loop
      // above has just seen every location.
      return std::memcmp(MatrixCapture::Find(index)->data(), expected.m_Data, 64) == 0;
    };
    ASSERT_TRUE(sent(kShaderMatWorld, world)) << "step " << step;
    ASSERT_TRUE(sent(kShaderMatProj, m_Device->GetProjectionMatrix())) << "step " << step;
    // Asked of the device, since both SetTexture and SetTextureCombiners alter it. Units from this
    // count upwards must be sent as identity, whatever matrix they were given earlier.
    const int count = Dev().GetState().textureCount;
    for (int unit = 0; unit < 8; ++unit) {
      if (unit < count && gens[unit] >= 2) continue;  // built at the draw
      ASSERT_TRUE(sent(kShaderMatTexture0 + unit, unit < count ? textures[unit] : Matrix4x4f()))
          << "step " << step << " unit " << unit << " of " << count;
    }
  }
  // Taken by reference because deleting a handle also sets the caller's pointer to null.
  for (TextureCombinersHandle*& c : combiners) m_Device->DeleteTextureCombiners(c);
}

TEST_F(GLES20DrawPreparation, LightsFogAndAlphaReferenceGoIntoTheBuiltins) {
  Matrix4x4f view;
  view.SetPosition(Vector3f(0, 0, -10));
  m_Device->SetViewMatrix(view);
  GfxVertexLight spot;
  spot.type = kLightSpot;
  spot.position[0] = 1;
  spot.position[1] = 2;
  spot.position[2] = 3;
  spot.spotDirection[2] = 1;
  spot.spotAngle = 90;
  spot.quadAtten = 0.25f;
  m_Device->SetLight(0, spot);
  // The view moves z by -10, so the light at z 3 ends at -7. The direction has w 0, is not moved,
  // and is stored negated.
  EXPECT_EQ(Builtin(kShaderVecLightPosition0), Vector4f(1, 2, -7, 1));
  EXPECT_EQ(Builtin(kShaderVecLightSpotDirection0), Vector4f(0, 0, -1, 0));
  // 90 degrees becomes a = pi / 2. The cone then runs from cos(22.5 degrees) = 0.924 to cos(45
  // degrees) = 0.707, and y is 1 / 0.217, about 4.61.
  const float a = 90.0f / 360.0f * 2.0f * 3.1415927f;
  const Vector4f& atten = Builtin(kShaderVecLightAtten0);
  EXPECT_FLOAT_EQ(atten.x, std::cos(a / 2));
  EXPECT_FLOAT_EQ(atten.y, 1.0f / (std::cos(a / 4) - std::cos(a / 2)));
  EXPECT_FLOAT_EQ(atten.z, 0.25f);
  GfxVertexLight sun;  // directional, forward (0, 0, 1)
  sun.position[0] = 0;
  sun.position[1] = 0;
  sun.position[2] = 1;
  sun.position[3] = 0;
  m_Device->SetLight(1, sun);
  // With w 0 the view's translation does not apply; the forward direction is stored negated, as
  // for the spot.
  EXPECT_EQ(Builtin(kShaderVecLightPosition0 + 1), Vector4f(0, 0, -1, 0));
  // Only a spot has a cone. Any other light gets x = -1, the cosine of 180 degrees, so that no
  // direction falls outside.
  EXPECT_EQ(Builtin(kShaderVecLightAtten0 + 1), Vector4f(-1, 1, 0, 0));
  // Resets the lights from index 1 upwards and leaves light 0 as it is.
  m_Device->DisableLights(1);
  EXPECT_EQ(Builtin(kShaderVecLightPosition0 + 1), Vector4f(0, 0, 1, 0));
  EXPECT_EQ(Builtin(kShaderVecLightColor0 + 3), Vector4f(0, 0, 0, 0));

  FogParams fog;
  fog.mode = kFogLinear;
  // An equal start and end would make the linear term divide by zero.
  fog.start = fog.end = 10;
  fog.density = 1;
  m_Device->EnableFog(fog);
  GfxBlendState cut;
  cut.alphaTest = kFuncGreater;
  m_Device->SetBlendState(m_Device->CreateBlendState(cut), 0.5f);
  // The light vectors above could be read right after their setters; fog and the alpha reference
  // are read after a draw has been prepared.
  m_Device->BeforeDrawCall(false);
  const Vector4f& params = Builtin(kShaderVecFFFogParams);
  // For density 1 these are 1 / sqrt(ln 2) and 1 / ln 2, factors that let a power of two stand for
  // a power of e.
  EXPECT_FLOAT_EQ(params.x, 1.2011224f);
  EXPECT_FLOAT_EQ(params.y, 1.442695f);
  EXPECT_EQ(params.z, 0.0f);  // start == end: no linear term
  EXPECT_EQ(params.w, 0.0f);
  EXPECT_EQ(Builtin(kShaderVecFFAlphaTestRef), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
  const float c[4] = {0.25f, 0.5f, 0.75f, 1};
  m_Device->SetMaterial(c, c, c, c, 3.0f);
  m_Device->SetColorMaterial(true, true, 0);
  m_Device->BeforeDrawCall(false);
  // The shininess of 3 comes out as 128, the largest exponent fixed-function GL accepts.
  EXPECT_EQ(Builtin(kShaderVecFFMatShininess), Vector4f(128, 128, 128, 128));
  EXPECT_EQ(Builtin(kShaderVecFFMatAmbient), Vector4f(0.25f, 0.5f, 0.75f, 1));
}

TEST_F(GLES20DrawPreparation, FixedFunctionKey) {
  struct Case {
    const char* what;
    int alphaTest;
    // Light types by slot; -1 marks an unused slot and is skipped.
    int lights[3];
    int colorMaterial;
    // What the key should hold, which can differ from what was set: a test that always passes is
    // keyed as 0, like no test, and two point lights are keyed as 4 while two directional ones
    // stay 2.
    int expectAlpha, expectLights;
    bool expectDirectional;
  } cases[] = {
      {"greater", kFuncGreater, {-1, -1, -1}, 0, kFuncGreater, 0, true},
      {"always", kFuncAlways, {-1, -1, -1}, 0, 0, 0, true},
      {"never discards", kFuncNever, {-1, -1, -1}, 0, kFuncNever, 0, true},
      {"two point lights", 0, {kLightPoint, kLightPoint, -1}, 2, 0, 4, false},
      {"two directional", 0, {kLightDirectional, kLightDirectional, -1}, 1, 0, 2, true},
  };
  for (const Case& c : cases) {
    GfxBlendState b;
    b.alphaTest = c.alphaTest;
    m_Device->SetBlendState(m_Device->CreateBlendState(b), 0.5f);
    int count = 0;
    for (int type : c.lights) {
      if (type < 0) continue;
      GfxVertexLight light;
      light.type = type;
      m_Device->SetLight(count++, light);
    }
    // The device is not reset between cases, so lights left over from the previous one have to be
    // switched off.
    m_Device->DisableLights(count);
    m_Device->SetColorMaterial(count > 0, false, c.colorMaterial);
    const FixedFunctionStateGLES20 key = Dev().BuildFixedFunctionState();
    EXPECT_EQ(key.alphaTest, c.expectAlpha) << c.what;
    EXPECT_EQ(key.lightCount, c.expectLights) << c.what;
    EXPECT_EQ(key.lightingEnabled, count > 0) << c.what;
    // The colour material and light type flags are compared only when lighting is on.
    if (count > 0) {
      EXPECT_EQ(key.onlyDirectionalLights, c.expectDirectional) << c.what;
      EXPECT_EQ(key.useVertexColorAsAmbientAndDiffuse, c.colorMaterial == 2) << c.what;
      EXPECT_EQ(key.useVertexColorAsEmission, c.colorMaterial == 1) << c.what;
    }
  }
  // Created before the mode is set, so it catches the message whichever of the two calls below
  // logs it.
  LogCapture log;
  m_Device->SetColorMaterial(true, false, 3);
  Dev().BuildFixedFunctionState();
  EXPECT_TRUE(log.Contains("Unsupported color material mode"));
}

TEST_F(GLES20DrawPreparation, TexturesUnitsAndCombiners) {
  GLCallRecorder rec;
  m_Device->SetTexture(1, 77, kTexDim2D);
  m_Device->SetTexture(1, 77, kTexDim2D);  // bound already: nothing
  EXPECT_EQ(rec.Named("BindTexture"),
            std::vector<std::string>{GLCallRecorder::Text("BindTexture", GL_TEXTURE_2D, 77)});
  EXPECT_EQ(rec.Named("ActiveTexture").size(), 1u);
  // The count is the highest unit in use plus one, so unit 1 alone gives 2.
  EXPECT_EQ(Dev().GetState().textureCount, 2);
  rec.Clear();
  m_Device->SetTextureParams(78, kTexDimCUBE, 2, 1, 4, false);
  // GL_LINEAR as the minifying filter reads the base level only, so no mip chain is needed.
  EXPECT_EQ(rec.Named("TexParameteri"),
            (std::vector<std::string>{GLCallRecorder::Text("TexParameteri", GL_TEXTURE_CUBE_MAP,
                                                           GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
                                      GLCallRecorder::Text("TexParameteri", GL_TEXTURE_CUBE_MAP,
                                                           GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
                                      GLCallRecorder::Text("TexParameteri", GL_TEXTURE_CUBE_MAP,
                                                           GL_TEXTURE_MAG_FILTER, GL_LINEAR),
                                      GLCallRecorder::Text("TexParameteri", GL_TEXTURE_CUBE_MAP,
                                                           GL_TEXTURE_MIN_FILTER, GL_LINEAR)}));
  // Texgen needs: eye linear wants positions, sphere map normals.
  m_Device->SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, true, nullptr);
  EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
  EXPECT_TRUE(m_Device->IsPositionRequiredForTexGenUnit(1));
  EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen());
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, nullptr);
  EXPECT_TRUE(m_Device->IsNormalRequiredForTexGenUnit(0));
  // Deleting a texture resets every unit holding it.
  m_Device->DeleteTexture(77);
  // -1 marks a unit without a texture.
  EXPECT_EQ(Dev().GetState().textures[1].texID, -1);
  // Combiners need an attribute per unit besides position, colour and normal.
  const int maxStages = gGraphicsCaps.maxVertexAttribs - 4;
  // Exactly the limit is accepted; one stage more gives null.
  TextureCombinersHandle* ok = m_Device->CreateTextureCombiners(maxStages, nullptr);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(m_Device->CreateTextureCombiners(maxStages + 1, nullptr), nullptr);
  // Applying fixed-function combiners ends any bound GLSL program.
  struct FakeGlsl : GpuProgram {
    FakeGlsl() { m_ImplType = kGpuProgramGLES20; }
    void DeviceHook() override {}
  } glsl;
  m_Device->SetShaders(&glsl, nullptr, nullptr);
  EXPECT_TRUE(m_Device->IsShaderActive());
  EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());  // texgen is the fixed function's
  TextureCombinersHandle* one = m_Device->CreateTextureCombiners(1, nullptr);
  m_Device->SetTextureCombiners(one, nullptr);
  EXPECT_FALSE(m_Device->IsShaderActive());
  // Two units were in use before; the single-stage combiners bring the count down to 1.
  EXPECT_EQ(Dev().GetState().textureCount, 1);
  m_Device->DeleteTextureCombiners(one);
  EXPECT_EQ(one, nullptr);
  m_Device->DeleteTextureCombiners(ok);
}

// A program linked again keeps its table, with its matrices at other locations: the next draw
// sends them where they now are, and later draws of a run too.
TEST_F(GLES20DrawPreparation, MatricesGoWhereTheProgramNowBindsThem) {
  MatrixUploads capture;
  Matrix4x4f world;
  world.SetTranslate(Vector3f(1, 2, 3));
  m_Device->SetViewMatrix(Matrix4x4f());
  m_Device->SetProjectionMatrix(Matrix4x4f());
  m_Device->SetWorldMatrix(world);
  // The first draw uses the table from BindAll, with each matrix at its own index.
  m_Device->BeforeDrawCall(false);
  ASSERT_NE(MatrixCapture::Find(kShaderMatWorld), nullptr);
  GpuProgramHooksGLES20 hooks;
  // Returns the same table address as before with other contents, so a device that recognised a
  // program by its table's address alone would still send to the old locations.
  hooks.applyFixedFunction = [](GfxDeviceGLES20&, const FixedFunctionStateGLES20&,
                                const ShaderLab::PropertySheet*) {
    for (BuiltinMatrixBinding& b : gAllBindings) b.location = -1;
    gAllBindings[kShaderMatWorld].location = 40;
    return static_cast<const BuiltinMatrixBinding*>(gAllBindings);
  };
  SetGpuProgramHooksGLES20(hooks);
  MatrixCapture::uploads.clear();
  m_Device->BeginSamePassRun();
  for (float x : {4.0f, 5.0f}) {
    world.SetTranslate(Vector3f(x, 0, 0));
    m_Device->SetWorldMatrix(world);
    m_Device->BeforeDrawCall(false);
    // Location -1 means the program does not use the matrix, so the world is the only upload.
    ASSERT_EQ(MatrixCapture::uploads.size(), 1u) << "the draw at x " << x;
    EXPECT_EQ(MatrixCapture::uploads[0].first, 40);
    EXPECT_EQ(MatrixCapture::uploads[0].second[12], x);
    MatrixCapture::uploads.clear();
  }
  m_Device->EndSamePassRun();
}

TEST_F(GLES20DrawPreparation, PropertyBlockAppliesToOneDrawOnly) {
  struct FakeGlsl : GpuProgram {
    FakeGlsl() { m_ImplType = kGpuProgramGLES20; }
    void DeviceHook() override {}
  } glsl;
  // Static so that the lambda can name it without a capture.
  static BuiltinMatrixBinding none[kShaderMatCount];
  GpuProgramHooksGLES20 hooks;
  hooks.applyGlsl = [](GfxDeviceGLES20&, GpuProgram&, const ShaderLab::PropertySheet*, int,
                       const void** params, bool, bool) {
    *params = nullptr;
    return static_cast<const BuiltinMatrixBinding*>(none);
  };
  // Answers for the program which uniform a property name has. The three columns reported here,
  // not the four floats in the block, decide that Uniform3fv is called.
  hooks.findUniform = [](const void*, int nameIndex, bool matrix, GlslUniformGLES20* out) {
    if (nameIndex != 5 || matrix) return false;  // the program uses only a vec3 named 5
    out->location = 3;
    out->columns = 3;
    return true;
  };
  SetGpuProgramHooksGLES20(hooks);
  m_Device->SetShaders(&glsl, nullptr, nullptr);
  RendererPropertyBlock block;
  const float v[4] = {1, 2, 3, 4};
  block.AddVector(5, v);
  block.AddVector(6, v);  // unknown to the program: skipped
  m_Device->SetMaterialProperties(block);
  GLCallRecorder rec;
  m_Device->BeforeDrawCall(false);
  EXPECT_EQ(rec.Count("Uniform3fv"), 1);
  EXPECT_EQ(rec.Count("Uniform4fv"), 0);
  rec.Clear();
  // The block was used up by the first draw; without a new SetMaterialProperties nothing is sent.
  m_Device->BeforeDrawCall(false);
  EXPECT_EQ(rec.Count("Uniform3fv"), 0);
  SetGpuProgramHooksGLES20(GpuProgramHooksGLES20());
}

TEST_F(GLES20DrawPreparation, ImmediateModeFlushesStripsWithoutLosingTriangles) {
  TestProgramGLES20 program;
  struct Case {
    GfxPrimitiveType type;
    int vertices;
    // A flush happens at a whole number of primitives: 2046 vertices are 682 triangles and 2044
    // are 511 quads. The remaining vertices form the second draw, which counts even if it holds a
    // single vertex.
    std::vector<int> drawn;  // vertices per draw
  } cases[] = {
      {kPrimitiveTriangles, 2047, {2046, 1}},
      {kPrimitiveQuads, 2048, {2044, 4}},
      {kPrimitiveLines, 2046, {2044, 2}},
      // The strip goes on from its last two vertices: 2044 + (2 + 6) covers all 2048.
      {kPrimitiveTriangleStrip, 2050, {2044, 8}},
  };
  for (const Case& c : cases) {
    m_Device->ClearFrameStats();
    m_Device->ImmediateBegin(c.type);
    // All at the origin, since only the counts are checked.
    for (int i = 0; i < c.vertices; ++i) m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, static_cast<int>(c.drawn.size())) << c.type;
    int total = 0;
    // For the strip this gives 2052, two more than were passed in, as the two vertices at the join
    // are sent twice.
    for (int n : c.drawn) total += n;
    EXPECT_EQ(m_Device->GetFrameStats().vertices, total) << c.type;
  }
  m_Device->ClearFrameStats();
  GLCallRecorder rec;
  m_Device->ImmediateBegin(kPrimitiveQuads);
  for (int i = 0; i < 8; ++i) m_Device->ImmediateVertex(0, 0, 0);
  m_Device->ImmediateEnd();
  // Each quad is drawn as two triangles, so 8 vertices make 2 x 6 = 12 indices. The null pointer
  // is offset 0 in the bound index buffer.
  EXPECT_EQ(rec.Named("DrawElements"), std::vector<std::string>{GLCallRecorder::Text(
                                           "DrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_SHORT,
                                           static_cast<const void*>(nullptr))});
  EXPECT_EQ(m_Device->GetFrameStats().triangles, 4);
  LogCapture log;
  // The valid units are 0 to 7, so 8 is the first one refused.
  m_Device->ImmediateTexCoord(8, 1, 1, 1);
  EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
}

TEST_F(GLES20DrawPreparation, FirstPixelsThroughImmediateMode) {
  TestProgramGLES20 program;
  // With identity matrices the vertex positions are clip coordinates, and the triangle covers the
  // lower-left half of the surface.
  m_Device->SetProjectionMatrix(Matrix4x4f());
  m_Device->SetViewMatrix(Matrix4x4f());
  ClearTo(0, 0, 0, 1);
  m_Device->ImmediateBegin(kPrimitiveTriangles);
  const float corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    // The colour comes first, because a vertex takes the colour current when it is added.
    m_Device->ImmediateColor(colors[i][0], colors[i][1], colors[i][2], 1);
    m_Device->ImmediateVertex(corners[i][0], corners[i][1], 0);
  }
  m_Device->ImmediateEnd();
  // Interpolated colours near the corners, within a step of the exact values.
  auto near = [](const std::array<uint8_t, 4>& p, int r, int g, int b) {
    // Pixel centres lie slightly inside the corners. At (30, 0) green has weight 30.5 / 32 =
    // 0.953, which is 243 and just within the 12 allowed.
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  };
  EXPECT_TRUE(near(Pixel(0, 0), 255, 0, 0));
  EXPECT_TRUE(near(Pixel(30, 0), 0, 255, 0));
  EXPECT_TRUE(near(Pixel(0, 30), 0, 0, 255));
  EXPECT_EQ(Pixel(31, 31), RGBA(0, 0, 0, 255));  // outside the triangle
  std::vector<uint8_t> frame(kSize * kSize * 4);
  EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
  // Byte 3 is the alpha of the first pixel.
  EXPECT_EQ(frame[3], 255);
}
