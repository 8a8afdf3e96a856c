// The object model with the terrain, navigation and Transform classes in place, once per test
// binary.
#pragma once

#include <gtest/gtest.h>

class NavigationTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
};
