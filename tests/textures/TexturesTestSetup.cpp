/*
 * Starts the test object model, registering the texture and lightmap settings classes.
 */
#include "TexturesTestSetup.h"

#include "ObjectModelTestSetup.h"
#include "textures/TexturesClasses.h"

void TextureTest::SetUpTestSuite() {
  StartObjectModelForTests([] {
    RegisterTexturesClasses();
    RegisterLightmapSettingsClass();
  });
}
