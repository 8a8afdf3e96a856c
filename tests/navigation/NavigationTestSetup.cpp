/*
 * Starts the object model for the navigation tests with the graphics, terrain and navigation
 * classes registered.
 */
#include "NavigationTestSetup.h"

#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "navigation/NavigationClasses.h"
#include "terrain/TerrainClasses.h"

void NavigationTest::SetUpTestSuite() {
  StartObjectModelForTests([] {
    RegisterGraphicsClasses();
    RegisterTerrainClasses();
    RegisterNavigationClasses();
  });
}
