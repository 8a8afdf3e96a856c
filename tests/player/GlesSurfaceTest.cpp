// The game's framebuffer on a real surfaceless EGL context: buffer creation, present with
// discard and read-back, settings changes at present, the emulated multisample path, failures,
// and the shell's orientation handling and autorotation answers around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LogCapture.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/TexturesGLES20.h"
#include "input/OnScreenKeyboard.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesSurface.h"
#include "player/shell/ShellScreenState.h"

namespace {

// The recording lives in globals because a GL entry point is a plain function pointer and cannot
// carry a fixture's state. The fixture does not reset them, so a test that must not see an earlier
// present's values clears them itself.
std::vector<GLenum> g_Discarded;
GLenum g_DiscardTarget = 0;
// Stands in for the discard entry point and does not pass the call on. The list is copied because
// the pointer is only the caller's for the length of the call, and assign replaces the former
// list, so after several discards the last one is what remains.
void GL_APIENTRY RecordDiscard(GLenum target, GLsizei count, const GLenum* attachments) {
  g_DiscardTarget = target;
  g_Discarded.assign(attachments, attachments + count);
}

// A 320 × 480 point view at scale 2 on a context of the given API, with the surface services a
// test needs.
class SurfaceTest : public ::testing::Test {
 protected:
  // Each test calls this first instead of relying on SetUp, since the API version differs between
  // tests. The context must be made current before a surface is created, because buffer creation
  // issues GL calls.
  void SetUpContext(int api) {
    ResetGlesSurfaceState();
    ASSERT_TRUE(m_Context.Create(api)) << m_Context.GetError();
    ASSERT_TRUE(m_Context.MakeCurrent());
    m_View.bounds = ViewRect{0, 0, 320, 480};
    m_Layer.view = &m_View;
    m_Surface.layer = &m_Layer;
    m_Surface.colorFormat = kGLRGB565;
    m_Surface.depthFormat = kGLDepthComponent16;
    GlesSurfaceServices& services = GetGlesSurfaceServices();
    // Starting from a default-constructed value drops services left by an earlier test. The
    // lambdas below read the fixture's members when they are called, so a test can change
    // m_Samples or m_Use32Bit between two presents and the later one sees the new value.
    services = GlesSurfaceServices();
    services.context = &m_Context;
    services.getScreenScale = [] { return 2.0f; };
    services.getTargetResolution = [this] { return m_TargetResolution; };
    services.getUse32BitDisplayBuffer = [this] { return m_Use32Bit; };
    services.getAntiAliasingSamples = [this](unsigned) { return m_Samples; };
    services.setDefaultRenderTarget = [this](unsigned fb) { m_DefaultTarget = fb; };
    // Four bytes are enough for the tests that check m_FirstPixel, as they clear the whole buffer
    // to one colour. The size is kept beside them to show that the frame has the pixel size, not
    // the point size.
    m_Context.SetFrameSink([this](int w, int h, const uint8_t* rgba, uint64_t) {
      m_FrameSize = {w, h};
      m_FirstPixel.assign(rgba, rgba + 4);
    });
  }
  // The buffers go first, while the context that owns them is still current. The services are
  // replaced because their lambdas hold this fixture's address and would outlive it in the global.
  void TearDown() override {
    DestroySurfaceBuffers(m_Surface);
    GetGlesSurfaceServices() = GlesSurfaceServices();
    GlesContext::ClearCurrent();
    ResetGlesSurfaceState();
  }
  // Clears whatever framebuffer is bound at the moment, and only the scissor rectangle when the
  // scissor test is on. Callers rely on both.
  void ClearBound(float r, float g, float b) {
    gGL.ClearColor(r, g, b, 1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
  }

  GlesContext m_Context;
  ShellView m_View{"glView"};
  GlesLayer m_Layer;
  GlesSurface m_Surface;
  int m_TargetResolution = 0;
  bool m_Use32Bit = false;
  unsigned m_Samples = 0;
  unsigned m_DefaultTarget = 0;
  std::pair<int, int> m_FrameSize{0, 0};
  std::vector<uint8_t> m_FirstPixel;
};

TEST_F(SurfaceTest, BuffersAreMadeInOrderAtThePixelSize) {
  SetUpContext(2);
  // Made after SetUpContext, so the list holds just the calls that creation issues.
  GLCallRecorder recorder;
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  EXPECT_EQ(m_Surface.width, 640.0f);
  EXPECT_EQ(m_Surface.height, 960.0f);
  EXPECT_EQ(GetContentScale(), 2.0f);
  std::vector<std::string> names;
  // Error checks and state queries are left out, so the expected list pins the order of the
  // remaining calls. Cutting at the bracket turns an entry with arguments into its bare name.
  for (const std::string& call : recorder.calls())
    if (call.rfind("GetError", 0) != 0 && call.rfind("GetIntegerv", 0) != 0)
      names.push_back(call.substr(0, call.find('(')));
  // The colour renderbuffer gets its storage and is attached to the new framebuffer first; the
  // second GenRenderbuffers starts the depth buffer, which is then attached to the same
  // framebuffer. A change in the order of creation fails here even when the framebuffer ends up
  // complete.
  const std::vector<std::string> expected = {
      "GenRenderbuffers",    "BindRenderbuffer",        "RenderbufferStorage", "GenFramebuffers",
      "BindFramebuffer",     "FramebufferRenderbuffer", "BindRenderbuffer",    "BindFramebuffer",
      "BindRenderbuffer",    "BindFramebuffer",         "GenRenderbuffers",    "BindRenderbuffer",
      "RenderbufferStorage", "FramebufferRenderbuffer", "BindRenderbuffer"};
  EXPECT_EQ(names, expected);
  // The formats are those SetUpContext gives the surface, colour before depth. The size is 320 ×
  // 480 points times the scale of 2, thus 640 × 960 for both, as attachments of one framebuffer
  // should agree.
  EXPECT_EQ(recorder.Named("RenderbufferStorage"),
            (std::vector<std::string>{
                GLCallRecorder::Text("RenderbufferStorage", GL_RENDERBUFFER, 0x8D62, 640, 960),
                GLCallRecorder::Text("RenderbufferStorage", GL_RENDERBUFFER, 0x81A5, 640, 960)}));
  // With no samples asked for, the engine's default target is the surface's own framebuffer; the
  // multisample test below shows the other case.
  EXPECT_EQ(m_DefaultTarget, m_Surface.framebuffer);
  EXPECT_TRUE(m_Layer.opaque);
  EXPECT_FALSE(m_Layer.retainedBacking);
  EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  // targetResolution 1 keeps the size in points.
  m_TargetResolution = 1;
  // The surface already has buffers here. Creation asks for the target resolution again, so a
  // repeated call takes the new size.
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  EXPECT_EQ(m_Surface.width, 320.0f);
  EXPECT_EQ(m_Surface.height, 480.0f);
}

TEST_F(SurfaceTest, PresentDiscardsDepthAndStencilAndReadsBackTheFrame) {
  SetUpContext(2);
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  // The extension answers asked for below come from this query, which needs the current context.
  QueryGlesExtensions();
  ASSERT_TRUE(IsDiscardAvailable()) << "Mesa offers GL_EXT_discard_framebuffer";
  EXPECT_FALSE(IsMultisamplingAvailable()) << "and not the Apple multisample extension";
  // Full red and empty green and blue survive the 16-bit colour buffer exactly, so the read-back
  // can be compared with 255 and 0 without a tolerance. The format stores no alpha, which GL reads
  // as 255.
  ClearBound(1.0f, 0.0f, 0.0f);
  GLCallRecorder recorder;
  // The recorder passes calls on through this table, so replacing one entry catches the discard's
  // arguments while the other calls still reach GL.
  recorder.forward().DiscardFramebufferEXT = &RecordDiscard;
  PresentSurface(m_Surface);
  EXPECT_EQ(g_DiscardTarget, static_cast<GLenum>(GL_FRAMEBUFFER));
  // Colour is absent from the list, since without multisampling it is the very buffer being shown.
  EXPECT_EQ(g_Discarded, (std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
  EXPECT_EQ(m_Context.GetPresentedFrames(), 1u);
  EXPECT_EQ(m_FrameSize, std::make_pair(640, 960));
  EXPECT_EQ(m_FirstPixel, (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(recorder.Count("GenRenderbuffers"), 0) << "nothing changed, nothing is remade";

  // A 32-bit display buffer asked for after start-up is made at the next present.
  m_Use32Bit = true;
  // Drops the calls of the first present, so that front() below is the first storage call after
  // the setting changed: the colour buffer, at an unchanged size.
  recorder.Clear();
  PresentSurface(m_Surface);
  EXPECT_TRUE(m_Surface.use32bitColor);
  EXPECT_EQ(recorder.Named("RenderbufferStorage").front(),
            GLCallRecorder::Text("RenderbufferStorage", GL_RENDERBUFFER, 0x8058, 640, 960));
}

TEST_F(SurfaceTest, EmulatedMultisamplingStartsAtTheNextPresentAndResolves) {
  SetUpContext(2);
  // Must come before the extension query: the test above finds multisampling unavailable on the
  // same kind of context without this switch.
  SetEmulateAppleMultisample(true);
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  QueryGlesExtensions();
  ASSERT_TRUE(IsMultisamplingAvailable()) << "Mesa's ES 3.2 context multisamples";
  m_Samples = 4;
  // The surface was created with no samples, so this present only brings in the new setting. The
  // next one is the first to show a frame drawn into the multisample framebuffer.
  PresentSurface(m_Surface);
  EXPECT_EQ(m_Surface.sampleCount, 4u);
  ASSERT_NE(m_Surface.msaaFramebuffer, 0u);
  // The engine has to be told of the new target, or it would go on drawing into the framebuffer
  // without samples.
  EXPECT_EQ(m_DefaultTarget, m_Surface.msaaFramebuffer);
  EXPECT_EQ(m_Surface.depthbuffer, 0u) << "depth moved to the multisample framebuffer";
  // 12345 is simply a name other than the surface's main framebuffer. The main framebuffer is
  // where a resolve ends, so it needs none itself.
  EXPECT_TRUE(NeedsMsaaResolve(m_Surface, 12345));
  EXPECT_FALSE(NeedsMsaaResolve(m_Surface, m_Surface.framebuffer));

  ClearBound(0.0f, 1.0f, 0.0f);  // into the bound multisample framebuffer
  GLCallRecorder recorder;
  recorder.forward().DiscardFramebufferEXT = &RecordDiscard;
  // Values left by an earlier present could otherwise satisfy the checks below without a new
  // discard.
  g_Discarded.clear();
  g_DiscardTarget = 0;
  ASSERT_TRUE(IsDiscardAvailable());
  PresentSurface(m_Surface);
  EXPECT_EQ(g_DiscardTarget, 0x8CA8u) << "discarded from the read framebuffer";
  // Colour joins the list here: once resolved into the main buffer, the multisampled copy is no
  // longer needed.
  EXPECT_EQ(g_Discarded, (std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT,
                                              GL_STENCIL_ATTACHMENT}));
  EXPECT_EQ(m_FirstPixel, (std::vector<uint8_t>{0, 255, 0, 255}))
      << "the resolve reached the main buffer";

  // One sample means no multisampling. A single present removes the extra framebuffer and gives
  // the main one its depth buffer back.
  m_Samples = 1;
  PresentSurface(m_Surface);
  EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
  EXPECT_NE(m_Surface.depthbuffer, 0u);
}

TEST_F(SurfaceTest, FailuresAreReportedAndTheFrameGoesOn) {
  SetUpContext(1);  // OpenGL ES 1.1 through the OES entry points
  LogCapture log;
  // Makes allocation fail on request. The outcome is read from the log and from the names, both of
  // which must be 0 so that no half-made surface remains; the same surface object is then created
  // again with success.
  m_Context.ForceStorageFailure(true);
  CreateSurface(m_View, m_Surface);
  EXPECT_NE(log.Console().find("FAILED allocating render buffer storage from gles context"),
            std::string::npos);
  EXPECT_EQ(m_Surface.colorbuffer, 0u);
  EXPECT_EQ(m_Surface.framebuffer, 0u);
  m_Context.ForceStorageFailure(false);
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  EXPECT_NE(m_Surface.framebuffer, 0u);
  // In ES 1.1 framebuffer objects come from the OES extension, hence the suffixed entry point and
  // constants.
  EXPECT_EQ(gGL.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));

  m_Context.ForcePresentFailure(true);
  PresentSurface(m_Surface);
  EXPECT_NE(log.Console().find("failed to present renderbuffer ("), std::string::npos);
  // A failed present is logged and not counted, and control still returns to the caller.
  EXPECT_EQ(m_Context.GetPresentedFrames(), 0u);

  // The comparison below is with the whole console text, so the earlier failure messages have to
  // go first.
  log.Clear();
  // 0x1234 is not a texture target, so GL raises GL_INVALID_ENUM, the 0x0500 of the message.
  // Reading the error also clears it, which is why the second check returns 0.
  gGL.BindTexture(0x1234, 0);
  EXPECT_EQ(CheckGlesError("Classes/Test.mm", 12), static_cast<unsigned>(GL_INVALID_ENUM));
  EXPECT_EQ(log.Console(), "OpenGLES error 0x0500 in Classes/Test.mm:12\n");
  EXPECT_EQ(CheckGlesError("Classes/Test.mm", 13), 0u);
}

// The RGBA bytes of one texel of a 2D texture, read through framebuffer.
std::vector<uint8_t> TexelOf(GLuint texture, GLuint framebuffer, int x, int y) {
  // The caller's binding is saved and put back, so reading a texel does not disturb the
  // framebuffer a test is working with. The texture stays attached to the helper framebuffer until
  // the next call replaces it.
  GLint previous = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  std::vector<uint8_t> rgba(4);
  gGL.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return rgba;
}

// A multisampled screen cannot be copied from: a grab of all of it is resolved straight into
// the render texture, a grab of a part through a temporary texture; the screen stays bound.
TEST_F(SurfaceTest, GrabsFromAMultisampledScreenGoThroughItsResolve) {
  SetUpContext(2);
  SetEmulateAppleMultisample(true);
  // A resolve keeps the colour format: an RGBA8 screen, like the render textures.
  m_Use32Bit = true;
  m_Surface.colorFormat = kGLRGBA8;
  ASSERT_TRUE(CreateSurface(m_View, m_Surface));
  QueryGlesExtensions();
  ASSERT_TRUE(IsMultisamplingAvailable());
  m_Samples = 4;
  PresentSurface(m_Surface);
  ASSERT_NE(m_Surface.msaaFramebuffer, 0u);
  // The caps are global and are changed by hand for the render textures. The copy is restored at
  // the end so that later tests find them as they were.
  const GraphicsCaps caps = gGraphicsCaps;
  gGraphicsCaps.hasRenderToTexture = true;
  gGraphicsCaps.supportedRenderTextureFormats[0] = true;
  GLuint textures[2], aux = 0;
  gGL.GenTextures(2, textures);
  gGL.GenFramebuffers(1, &aux);
  // Without a device the surfaces define whatever texture is bound.
  gGL.BindTexture(GL_TEXTURE_2D, textures[0]);
  RenderSurfaceHandle whole = CreateRenderColorSurfaceGLES20(textures[0], 640, 960, 0, 0);
  gGL.BindTexture(GL_TEXTURE_2D, textures[1]);
  RenderSurfaceHandle part = CreateRenderColorSurfaceGLES20(textures[1], 64, 32, 0, 0);
  ASSERT_TRUE(whole.IsValid() && part.IsValid());

  gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Surface.msaaFramebuffer);
  ClearBound(0.0f, 1.0f, 0.0f);
  gGL.Enable(GL_SCISSOR_TEST);
  // The rectangle covers x 100 to 163 and y 200 to 231, counted from the bottom left. It turns
  // blue inside a green screen, and the partial grab below asks for exactly this area.
  gGL.Scissor(100, 200, 64, 32);
  ClearBound(0.0f, 0.0f, 1.0f);
  gGL.Disable(GL_SCISSOR_TEST);
  // GL keeps an error until it is read. Emptying the flags here ties each later check to the grab
  // just before it.
  while (gGL.GetError() != GL_NO_ERROR) {
  }

  // Tells the grabs which surface to resolve from. Passing null further down takes this away and
  // shows the plain copy failing.
  SetSurfaceForScreenGrabs(&m_Surface);
  GrabIntoRenderTextureGLES20(whole, RenderSurfaceHandle(), 0, 0, 640, 960, aux);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  GrabIntoRenderTextureGLES20(part, RenderSurfaceHandle(), 100, 200, 64, 32, aux);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Asked before TexelOf is used, so the answer reflects what the grabs themselves left bound.
  GLint bound = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), m_Surface.msaaFramebuffer);
  const std::vector<uint8_t> green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(TexelOf(textures[0], aux, 5, 5), green);
  // Texel (120, 210) lies inside the blue rectangle and (5, 5) outside it, so the full grab has
  // kept positions as well as colours.
  EXPECT_EQ(TexelOf(textures[0], aux, 120, 210), blue);
  EXPECT_EQ(TexelOf(textures[1], aux, 0, 0), blue);
  // Opposite corners of the part: (0, 0) came from screen (100, 200) and (63, 31) from (163, 231).
  // A grab shifted by one pixel would show green in one of them.
  EXPECT_EQ(TexelOf(textures[1], aux, 63, 31), blue);

  // Copied as it is, the multisampled screen gives GL's error and no pixels.
  SetSurfaceForScreenGrabs(nullptr);
  GrabIntoRenderTextureGLES20(part, RenderSurfaceHandle(), 0, 0, 64, 32, aux);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_INVALID_OPERATION));

  DestroyRenderSurfaceGLES20(whole);
  DestroyRenderSurfaceGLES20(part);
  gGL.DeleteTextures(2, textures);
  gGL.DeleteFramebuffers(1, &aux);
  gGraphicsCaps = caps;
}

// The controller's window, context and surface without an engine: the player stays paused, so
// frames run no player loop.
class ShellControllerTest : public ::testing::Test {
 protected:
  // The globals are reset before the controller exists, so that it starts from the default device
  // and screen state. The hooks come last and let a later SetTargetFrameRate reach the
  // controller's display link.
  void SetUp() override {
    ResetGlesSurfaceState();
    GetDevice().profile = DeviceProfile();
    GetShellScreenState() = ShellScreenState();
    SetPlayerPause(kPlayerPaused);
    m_Controller = std::make_unique<AppController>(m_Host, ShellOptions());
    m_Controller->InstallEngineHooks();
  }
  // The controller goes first, so the global changes after it, the frame rate among them, no
  // longer concern a living display link.
  void TearDown() override {
    m_Controller.reset();
    SetPlayerPause(kPlayerRunning);
    SetTargetFrameRate(-1);
    GetShellScreenState() = ShellScreenState();
    ResetGlesSurfaceState();
  }
  // Declared before the controller, which is constructed with it, so the host is also destroyed
  // after it.
  AppHost m_Host;
  std::unique_ptr<AppController> m_Controller;
};

TEST_F(ShellControllerTest, FrameIntervalFollowsTheTargetFrameRate) {
  struct Case {
    int target, interval;
  };
  // The positive targets fit 60 divided by the target, rounded down and at least 1: 45 gives 1, 20
  // gives 3, and 120 would give 0 but is held at 1. Targets of 0 and -1 take the default of 2.
  for (const Case c :
       {Case{-1, 2}, Case{0, 2}, Case{45, 1}, Case{60, 1}, Case{120, 1}, Case{20, 3}}) {
    SetTargetFrameRate(c.target);
    EXPECT_EQ(AppController::InitialFrameInterval(), c.interval) << c.target;
  }
  SetTargetFrameRate(-1);
  m_Controller->MakeDisplayLink(AppController::InitialFrameInterval());
  EXPECT_EQ(m_Controller->GetDisplayLink()->GetFrameInterval(), 2);
  SetTargetFrameRate(20);  // through the engine's retiming hook
  EXPECT_EQ(m_Controller->GetDisplayLink()->GetFrameInterval(), 3);
  // A target of 0 leaves a running link at its last interval of 3, although InitialFrameInterval
  // answers 2 for the same value.
  SetTargetFrameRate(0);
  EXPECT_EQ(m_Controller->GetDisplayLink()->GetFrameInterval(), 3);
  SetTargetFrameRate(45);
  EXPECT_EQ(m_Controller->GetDisplayLink()->GetFrameInterval(), 1);
}

TEST_F(ShellControllerTest, AutorotationAnswersFollowTheRequestAndTheMask) {
  ShellScreenState& screen = GetShellScreenState();
  screen.requestedOrientation = 1;
  EXPECT_TRUE(m_Controller->ShouldAutorotateToInterfaceOrientation(1));
  EXPECT_FALSE(m_Controller->ShouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(m_Controller->ShouldAutorotateToInterfaceOrientation(9))
      << "unknown orientations count as portrait";
  screen.requestedOrientation = 5;
  // Orientation n has the mask bit 1 << (n - 1), so 4 is allowed through bit 8 while 3 would need
  // the missing bit 4. With a request of 5 the answers follow this mask instead of one fixed
  // orientation.
  screen.allowedOrientations = 1 | 8;  // portrait and landscape right
  EXPECT_FALSE(m_Controller->ShouldAutorotateToInterfaceOrientation(3));
  // A refused orientation is not remembered; the accepted one below is.
  EXPECT_EQ(m_Controller->GetAutorotationOrientation(), 0);
  EXPECT_TRUE(m_Controller->ShouldAutorotateToInterfaceOrientation(4));
  EXPECT_EQ(m_Controller->GetAutorotationOrientation(), 4);
  EXPECT_EQ(RequestedOrientationForDefault(2), 4);
  EXPECT_EQ(RequestedOrientationForDefault(3), 3);
  EXPECT_EQ(RequestedOrientationForDefault(4), 5);
  EXPECT_EQ(RequestedOrientationForDefault(7), 0);
}

TEST_F(ShellControllerTest, ALandscapeGameOnATallScreenIsShownTurnedAndTouchesComeBack) {
  // Only a game locked to landscape on a screen taller than wide is turned.
  EXPECT_EQ(LockedOrientationOnTallScreen(4 | 8, 768, 1024), 3);
  // With both landscape bits set, orientation 3 is preferred; 4 is given when its bit stands
  // alone. A wide screen or any portrait bit in the mask gives 0, meaning no lock.
  EXPECT_EQ(LockedOrientationOnTallScreen(8, 768, 1024), 4);
  EXPECT_EQ(LockedOrientationOnTallScreen(4 | 8, 1024, 768), 0);
  EXPECT_EQ(LockedOrientationOnTallScreen(0xF, 768, 1024), 0);
  EXPECT_EQ(LockedOrientationOnTallScreen(1 | 4 | 8, 768, 1024), 0);

  // The profile has to be filled in before the window is created, because the surface takes its
  // size from it. A scale of 1 keeps points and pixels equal, so the positions below need no
  // conversion.
  DeviceProfile& profile = GetDevice().profile;
  profile.screenWidthPoints = 768;
  profile.screenHeightPoints = 1024;
  profile.screenScale = 1;
  ShellScreenState& screen = GetShellScreenState();
  screen.allowedOrientations = 4 | 8;
  screen.glassTurnsView = true;  // as the start-up finds for this mask and screen
  screen.requestedOrientation = 3;
  ASSERT_TRUE(m_Controller->CreateWindowAndContext());
  GlesSurface& surface = m_Controller->GetSurface();
  EXPECT_EQ(surface.width, 1024.0f) << "the game's view is landscape from the first frame";
  EXPECT_EQ(surface.height, 768.0f);
  EXPECT_EQ(screen.currentOrientation, 3);
  EXPECT_EQ(screen.turn.quarters, 1);

  // A red corner at the view's top left; the glass shows it at its top right.
  std::pair<int, int> size;
  std::vector<uint8_t> frame;
  m_Controller->GetContext()->SetFrameSink([&](int w, int h, const uint8_t* rgba, uint64_t) {
    size = {w, h};
    frame.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
  });
  gGL.BindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
  gGL.ClearColor(0, 0, 0, 1);
  gGL.Clear(GL_COLOR_BUFFER_BIT);
  gGL.Enable(GL_SCISSOR_TEST);
  // Covers the view's top 40 rows, GL rows 728 to 767, and its first 100 columns. The unequal
  // sides let the checks tell a turn in the right direction from a mirrored one.
  gGL.Scissor(0, 768 - 40, 100, 40);  // GL's rows from the bottom
  gGL.ClearColor(1, 0, 0, 1);
  gGL.Clear(GL_COLOR_BUFFER_BIT);
  gGL.Disable(GL_SCISSOR_TEST);
  PresentSurface(surface);
  ASSERT_EQ(size, std::make_pair(768, 1024)) << "the frame is the glass";
  // The frame's rows run from the bottom, so row 0 from the top is row 1023 in memory. The index
  // picks the texel's red byte.
  auto red = [&](int x, int yFromTop) {
    return frame[(static_cast<size_t>(1023 - yFromTop) * 768 + x) * 4] > 200;
  };
  // A view point (vx, vy) lands on the glass at (767 - vy, vx). So (747, 50) is view point (50,
  // 20), inside the red corner, while (747, 150) is (150, 20), past its 100 columns, and (707, 50)
  // is (50, 60), below its 40 rows.
  EXPECT_TRUE(red(767 - 20, 50)) << "the view's top left lies at the glass's top right";
  EXPECT_FALSE(red(767 - 20, 150)) << "100 points along the view's top: 100 down the glass";
  EXPECT_FALSE(red(767 - 60, 50)) << "40 points down the view: 40 in from the glass's edge";
  EXPECT_FALSE(red(20, 50));

  // A finger near the glass's top right is near the view's top left.
  float x = 0, y = 0;
  // The turn undone, in continuous points: view x is the glass y, 10, and view y is 768 - 760 = 8.
  m_Controller->ViewPointOfGlassPoint(760, 10, &x, &y);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 8.0f);
  // The device is global and TearDown leaves the profile alone, so it is put back here.
  GetDevice().profile = DeviceProfile();
}

TEST_F(ShellControllerTest, RotationRebuildsTheSurfaceOnlyWhenLandscapeChanges) {
  ASSERT_TRUE(m_Controller->CreateWindowAndContext());
  EXPECT_EQ(m_Controller->GetLaunchImageName(), "Default@2x.png");
  GlesSurface& surface = m_Controller->GetSurface();
  EXPECT_EQ(surface.width, 640.0f);
  // Kept to detect a rebuild: the name must stay the same after the half turn.
  const unsigned firstColorbuffer = surface.colorbuffer;
  ShellScreenState& screen = GetShellScreenState();

  // Upside-down portrait has the same width and height as portrait, so turning the view by π is
  // enough. The buffers stay and nothing is presented.
  screen.requestedOrientation = 2;
  m_Controller->ApplyRequestedOrientation();
  EXPECT_FLOAT_EQ(m_Controller->GetGLView().transformAngle, 3.1415927f);
  EXPECT_EQ(m_Controller->GetGLView().bounds.width, 320.0f);
  EXPECT_EQ(surface.colorbuffer, firstColorbuffer);
  EXPECT_EQ(m_Controller->GetContext()->GetPresentedFrames(), 0u);
  EXPECT_EQ(screen.currentOrientation, 2);

  // Landscape swaps the sides: 320 × 480 points become 480 × 320, and the surface 960 × 640 pixels
  // at scale 2. The buffers no longer fit and have to be rebuilt.
  screen.requestedOrientation = 4;
  m_Controller->ApplyRequestedOrientation();
  EXPECT_FLOAT_EQ(m_Controller->GetGLView().transformAngle, -1.5707964f);
  EXPECT_EQ(m_Controller->GetGLView().bounds.width, 480.0f);
  EXPECT_EQ(surface.width, 960.0f);
  EXPECT_EQ(surface.height, 640.0f);
  EXPECT_EQ(screen.width, 960);
  EXPECT_EQ(m_Controller->GetContext()->GetPresentedFrames(), 1u)
      << "one present after the rebuild";
  EXPECT_EQ(m_Controller->GetStatusBarOrientation(), 4);

  screen.requestedOrientation = 9;  // not a layout: ignored
  m_Controller->ApplyRequestedOrientation();
  EXPECT_EQ(screen.currentOrientation, 4);

  // The view controller's rotation from landscape to portrait drops the buffers; the next
  // Repaint makes them again before its frame.
  screen.currentOrientation = 1;
  // The argument is the orientation being left, while currentOrientation already holds the new
  // one. Going from 4 to 1 crosses between landscape and portrait, which is what drops the
  // buffers.
  m_Controller->DidRotateFromInterfaceOrientation(4);
  EXPECT_EQ(surface.colorbuffer, 0u);
  screen.requestedOrientation = 1;
  m_Controller->Repaint();
  EXPECT_NE(surface.colorbuffer, 0u);
}

// An open keyboard's views are hidden while the view turns and shown again after; its layout
// then uses the screen manager's facts: the landscape view (320 points high) and the retina
// screen's density (above 300 dpi: the short text view).
TEST_F(ShellControllerTest, RotationHidesTheKeyboardViewsAndLaysThemOutForTheNewScreen) {
  ASSERT_TRUE(m_Controller->CreateWindowAndContext());
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  keyboard.EnsureControls();
  KeyboardRequest request;
  request.multiline = true;
  keyboard.Open(request, "note");
  keyboard.KeyboardDidShow(Rectf(0, 0, 320, 216), Vector2f(160, 372));
  ASSERT_TRUE(keyboard.IsVisible());

  std::vector<bool> calls;
  // The controller's own function is kept and called first inside the replacement, so the checks
  // there see the views after the real work is done.
  const std::function<void(bool)> keyboardViews = m_Controller->setKeyboardViewsHidden;
  m_Controller->setKeyboardViewsHidden = [&](bool hidden) {
    keyboardViews(hidden);
    calls.push_back(hidden);
    EXPECT_EQ(keyboard.GetTextView().hidden, hidden);
    EXPECT_EQ(keyboard.GetViewToolbar().hidden, hidden);
  };
  GetShellScreenState().requestedOrientation = 3;
  m_Controller->ApplyRequestedOrientation();
  // Exactly one hide followed by one show: a missing second call would leave the open keyboard's
  // views invisible.
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(keyboard.GetTextView().firstResponder);

  // The keyboard's top at 158 plus its height of 162 makes 320, the bottom edge of the landscape
  // view, so it counts as shown.
  keyboard.KeyboardDidChangeFrame(Rectf(0, 158, 480, 162));
  EXPECT_TRUE(keyboard.IsActive());
  // The text view is stacked above the keyboard: 158 - 48 - 75 puts its top at 35, with the full
  // width of 480 and the short height of 75.
  EXPECT_EQ(keyboard.GetTextView().frame, Rectf(0, 158 - 48 - 75, 480, 75));
  keyboard.KeyboardDidChangeFrame(Rectf(0, 330, 480, 162));  // below the landscape view
  EXPECT_FALSE(keyboard.IsActive());
  // The keyboard is a global object, so it is closed before the next test can meet it.
  keyboard.CloseIfOpen();
}

}  // namespace
