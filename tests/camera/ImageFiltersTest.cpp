// Image filters of a camera on the OpenGL ES 2.0 device of a surfaceless EGL context: the chain
// of filters between the temporaries and the camera's target, the after-opaque stage with its
// copy to the target, the high-to-low range transition, and the blits; checked by reading the
// pixels back.
#include <array>

#include "CameraTestKit.h"
#include "LogCapture.h"
#include "camera/ImageFilters.h"
#include "camera/RenderLoop.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "shaders/Material.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

// Registers plain functions as filters on one camera, renders, and judges the chain by the source
// and destination each filter was handed and by the final pixels. Filters go into two lists in the
// camera's render loop, one run after the opaque objects and one at the end. Temporaries come from
// the shared pool, and its taken count must be back at 0 after a chain. The call log and the red
// material are globals, as a filter is a bare function pointer; SetUp must refresh both before a
// test renders.
constexpr int kSize = 32;

// The destination's format is noted during the call, because the temporary goes back to the pool
// afterwards. A null destination is the back buffer and is recorded with format -1.
struct FilterCall {
  RenderTexture* source;
  RenderTexture* destination;
  int destinationFormat;
};
std::vector<FilterCall> gCalls;
// Owned by the fixture's storage, so it is valid only from SetUp until the storage is reset in
// TearDown.
Korva::Material* gAddRed = nullptr;

// Each filter adds a quarter of red to what it reads.
void AddRed(Object*, RenderTexture* source, RenderTexture* destination) {
  gCalls.push_back({source, destination, destination ? destination->GetColorFormat() : -1});
  BlitMaterial(source, destination, gAddRed, -1, true);
}
// Draws nothing, for tests that look only at the order of filters or at the textures they are
// given.
void Record(Object*, RenderTexture* source, RenderTexture* destination) {
  gCalls.push_back({source, destination, destination ? destination->GetColorFormat() : -1});
}

class ImageFiltersTest : public GLES2CameraTest {
 protected:
  ImageFiltersTest() : GLES2CameraTest(kSize) {}
  void SetUp() override {
    GLES2CameraTest::SetUp();
    // The storage has to exist before a camera renders, since the chain finds its copy shader
    // through the built-in lookup. It is released before the base teardown, while the context is
    // still there.
    storage = std::make_unique<BuiltinShaderStorage>();
    storage->Provide("Internal-BlitCopy.shader",
                     TexturedPassShader("Copy", "gl_FragColor = texture2D(_MainTex, uv);").c_str());
    gAddRed = storage->Provide(
        "", TexturedPassShader(
                "AddRed", "gl_FragColor = texture2D(_MainTex, uv) + vec4(0.25, 0.0, 0.0, 0.0);")
                .c_str());
    gCalls.clear();
    c = &MakeCamera("c");
    c->camera->SetClearFlags(Camera::kClearSolidColor);
    // With a black background the red channel counts the AddRed passes: each one adds 0.25, about
    // 64 of 255.
    c->camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
  }
  void TearDown() override {
    storage.reset();
    GLES2CameraTest::TearDown();
  }
  ImageFilters& Filters() { return c->camera->GetRenderLoop().GetImageFilters(); }
  void AddFilter(Object* behaviour, ImageFilter::Invoker invoker, bool opaque = false,
                 bool toLDR = false) {
    ImageFilter filter;
    filter.behaviour = behaviour;
    filter.invoker = invoker;
    filter.afterOpaque = opaque;
    filter.transformsToLDR = toLDR;
    c->camera->RegisterScriptFilter(filter);
  }
  std::unique_ptr<BuiltinShaderStorage> storage;
  CameraObject* c = nullptr;
};

TEST_F(ImageFiltersTest, FiltersRunInComponentOrderAndLeaveByBehaviourAndInvoker) {
  Korva::GameObject& go = *c->gameObject;
  Object* first = &go.GetComponentAtIndex(0);
  Object* last = &go.GetComponentAtIndex(2);
  // The filters are added out of order on purpose. The one of component 2 comes first, both of
  // component 0 must then move ahead of it, and these two keep the order in which they were added.
  // The after-opaque one goes to its own list, leaving three and one.
  AddFilter(last, &Record);
  AddFilter(first, &Record);
  AddFilter(first, &AddRed);
  AddFilter(last, &Record, true);
  ASSERT_EQ(Filters().GetFinalFilters().size(), 3u);
  EXPECT_EQ(Filters().GetFinalFilters()[0].behaviour, first);
  EXPECT_EQ(Filters().GetFinalFilters()[1].invoker, &AddRed) << "after the equal index";
  EXPECT_EQ(Filters().GetFinalFilters()[2].behaviour, last);
  ASSERT_EQ(Filters().GetOpaqueFilters().size(), 1u);

  // One call removes this pair from both lists. The filter of the first component stays although
  // it has the same invoker, because behaviour and invoker must both match.
  c->camera->UnregisterScriptFilter(last, &Record);
  EXPECT_EQ(Filters().GetFinalFilters().size(), 2u);
  EXPECT_TRUE(Filters().GetOpaqueFilters().empty()) << "both lists";
  c->camera->UnregisterScriptFilter(first, &Record);
  ASSERT_EQ(Filters().GetFinalFilters().size(), 1u);
  EXPECT_EQ(Filters().GetFinalFilters()[0].invoker, &AddRed);
}

TEST_F(ImageFiltersTest, ThreeFinalFiltersPingPongAndTheLastWritesTheScreen) {
  // The three share one behaviour, so they run in the order they were added: first target to
  // second, second to first, first to screen.
  for (int i = 0; i < 3; ++i) AddFilter(c->listener, &AddRed);
  manager->RenderCameras();
  ASSERT_EQ(gCalls.size(), 3u);
  ASSERT_NE(gCalls[0].source, nullptr);
  EXPECT_GT(gCalls[0].source->GetDepthFormat(), 0) << "the camera rendered into the first target";
  ASSERT_NE(gCalls[0].destination, nullptr);
  EXPECT_EQ(gCalls[1].source, gCalls[0].destination);
  EXPECT_EQ(gCalls[1].destination, gCalls[0].source) << "two temporaries take turns";
  EXPECT_EQ(gCalls[2].source, gCalls[1].destination);
  EXPECT_EQ(gCalls[2].destination, nullptr) << "the last filter writes the back buffer";
  const std::array<int, 4> p = Pixel(kSize / 2, kSize / 2);
  // Three passes give 0.75 * 255 = 191.25; the tolerance covers the rounding to 8 bits at each
  // pass.
  EXPECT_NEAR(p[0], 191, 2);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "every temporary returned";
  EXPECT_EQ(Filters().GetFirstTarget(), nullptr);
}

TEST_F(ImageFiltersTest, CameraDrawingIntoTheBackBufferStartsTheChainFromACopyOfTheScreen) {
  AddFilter(c->listener, &AddRed);
  // A camera that clears nothing keeps what is on the screen, so the filter's input has to contain
  // it. The blue cleared here would be missing from the result if the chain began with an empty
  // temporary.
  c->camera->SetClearFlags(Camera::kClearNothing);
  const float blue[4] = {0, 0, 1, 1};
  GetGfxDevice().SetViewport(0, 0, kSize, kSize);
  GetGfxDevice().Clear(kGfxClearAll, blue, 1, 0);
  manager->RenderCameras();
  ASSERT_EQ(gCalls.size(), 1u);
  const std::array<int, 4> p = Pixel(4, 4);
  EXPECT_NEAR(p[0], 64, 2);
  EXPECT_EQ(p[2], 255) << "the screen's blue came through the filter";
}

TEST_F(ImageFiltersTest, OpaqueFilterAloneIsCopiedToTheTargetAtTheEnd) {
  AddFilter(c->listener, &AddRed, true);
  manager->RenderCameras();
  ASSERT_EQ(gCalls.size(), 1u);
  // With no final filter there is nothing to carry the result on to the screen, so a separate copy
  // must do it. Without that copy the red read below would not be 64.
  ASSERT_NE(gCalls[0].destination, nullptr) << "the after-opaque chain writes the second target";
  EXPECT_EQ(gCalls[0].destination->GetDepthFormat(), 0);
  EXPECT_NEAR(Pixel(kSize / 2, kSize / 2)[0], 64, 2) << "copied with the built-in copy material";
  EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, FiltersAfterOneThatTransformsToLowRangeGetLowRangeTemporaries) {
  // Only the second of the four filters transforms to low range. The fourth is there so that the
  // third still writes a temporary, whose format can be checked, instead of the back buffer.
  for (bool toLDR : {false, true, false}) AddFilter(c->listener, &Record, false, toLDR);
  AddFilter(c->listener, &Record);
  manager->SetActiveCamera(c->camera);
  GfxDevice& device = GetGfxDevice();
  // The two steps are called by hand so that the high-range first target can be examined between
  // them; Render then uses it up and returns it to the pool.
  Filters().Prepare(false, true);
  ASSERT_NE(Filters().GetFirstTarget(), nullptr);
  EXPECT_EQ(Filters().GetFirstTarget()->GetColorFormat(),
            RenderTexture::ResolveFormat(device.GetDefaultHDRRTFormat()));
  Filters().Render(nullptr, false, false, false, true);
  ASSERT_EQ(gCalls.size(), 4u);
  // The device's default formats are resolved first, since a texture reports the format it really
  // has.
  const int hdr = RenderTexture::ResolveFormat(device.GetDefaultHDRRTFormat());
  const int ldr = RenderTexture::ResolveFormat(device.GetDefaultRTFormat());
  EXPECT_EQ(gCalls[0].destinationFormat, hdr);
  EXPECT_EQ(gCalls[1].destinationFormat, ldr) << "the transforming filter writes low range";
  EXPECT_EQ(gCalls[2].destinationFormat, ldr);
  EXPECT_EQ(gCalls[3].destination, nullptr);
  EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
  manager->SetActiveCamera(nullptr);
}

TEST_F(ImageFiltersTest, BlitErrorsAndMissingRenderTextureSupport) {
  LogCapture log;
  // Pass 3 does not exist in the one-pass material, so the blit must report it.
  BlitMaterial(nullptr, nullptr, gAddRed, 3, true);
  EXPECT_EQ(log.Count("Invalid pass number for Graphics.Blit"), 1);

  AddFilter(c->listener, &AddRed);
  // The capability is global, so it is put back before the checks. Rendering twice shows that the
  // message is not repeated for each frame.
  gGraphicsCaps.hasRenderToTexture = false;
  manager->RenderCameras();
  manager->RenderCameras();
  gGraphicsCaps.hasRenderToTexture = true;
  EXPECT_EQ(log.Count("can't use image filters (npot-RT are not supported or RT are disabled "
                      "completely)"),
            1)
      << "once per run";
  EXPECT_TRUE(gCalls.empty()) << "the camera renders without filters";
}

}  // namespace
