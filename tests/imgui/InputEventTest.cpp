// The native input event's layout on this machine: the managed Event holds the same fields at
// the same offsets after its object header (its NUnit test pins the same numbers), and the
// engine copies the record in and out as one block.
#include <gtest/gtest.h>

#include <cstddef>

#include "imgui/InputEvent.h"

namespace {

TEST(InputEventTest, FieldOffsetsMatchTheManagedEvent) {
  EXPECT_EQ(offsetof(InputEvent, type), 0u);
  EXPECT_EQ(offsetof(InputEvent, mousePosition), 4u);
  EXPECT_EQ(offsetof(InputEvent, delta), 12u);
  EXPECT_EQ(offsetof(InputEvent, button), 20u);
  EXPECT_EQ(offsetof(InputEvent, modifiers), 24u);
  EXPECT_EQ(offsetof(InputEvent, pressure), 28u);
  EXPECT_EQ(offsetof(InputEvent, clickCount), 32u);
  EXPECT_EQ(offsetof(InputEvent, character), 36u);
  EXPECT_EQ(offsetof(InputEvent, keycode), 38u);
  EXPECT_EQ(offsetof(InputEvent, commandName), 40u);
  EXPECT_EQ(sizeof(InputEvent), 48u);
}

}  // namespace
