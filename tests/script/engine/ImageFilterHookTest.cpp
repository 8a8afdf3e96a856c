// Script behaviours with OnRenderImage as filters of their camera: the attributes read into the
// filter's flags, the component order, the call into the script with the textures, and the
// filter leaving with its behaviour.
#include "ScriptEngineTestRuntime.h"
#include "camera/Camera.h"
#include "camera/ImageFilters.h"
#include "camera/RenderLoop.h"
#include "graphics/Transform.h"
#include "scene/GameObjectUtility.h"
#include "textures/RenderTexture.h"

namespace {

// Adds two script behaviours to a camera's game object and checks which of the camera's filter
// lists each one joins and with which flags. It then calls one filter straight through its stored
// invoker, without rendering a frame, and finally disables that behaviour to see it leave its
// list.
class ImageFilterHookTest : public ScriptEngineTest {};

TEST_F(ImageFilterHookTest, BehavioursWithOnRenderImageAreFiltersOfTheirCamera) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  AddComponent(*gameObject, Transform::kClassID);
  auto* camera = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
  gameObject->Activate();
  std::string error;
  auto* final = static_cast<MonoBehaviour*>(
      AddComponent(*gameObject, MonoBehaviour::kClassID, Script("RenderImageProbe"), &error));
  auto* opaque = static_cast<MonoBehaviour*>(
      AddComponent(*gameObject, MonoBehaviour::kClassID, Script("OpaqueLowRangeProbe"), &error));
  ASSERT_NE(final, nullptr) << error;
  ASSERT_NE(opaque, nullptr) << error;
  ImageFilters& filters = camera->GetRenderLoop().GetImageFilters();
  // The sizes are asserted rather than expected, because the lines below index element 0 and an
  // empty list must end the test first.
  ASSERT_EQ(filters.GetFinalFilters().size(), 1u);
  ASSERT_EQ(filters.GetOpaqueFilters().size(), 1u);
  EXPECT_EQ(filters.GetFinalFilters()[0].behaviour, final);
  EXPECT_FALSE(filters.GetFinalFilters()[0].transformsToLDR);
  EXPECT_EQ(filters.GetOpaqueFilters()[0].behaviour, opaque);
  EXPECT_TRUE(filters.GetOpaqueFilters()[0].transformsToLDR);

  RenderTexture* texture = NewObject<RenderTexture>();
  // Refers to the entry in the list, so it must not be used once disabling the behaviour has
  // emptied that list.
  const ImageFilter& filter = filters.GetFinalFilters()[0];
  filter.invoker(filter.behaviour, texture, nullptr);
  EXPECT_EQ(Trace(), "final True True");

  final->SetEnabled(false);
  EXPECT_TRUE(filters.GetFinalFilters().empty()) << "gone with its behaviour";
  // Disabling one behaviour takes out its own filter alone; the opaque one stays registered.
  EXPECT_EQ(filters.GetOpaqueFilters().size(), 1u);
  Destroy(gameObject);
  Destroy(texture);
}

}  // namespace
