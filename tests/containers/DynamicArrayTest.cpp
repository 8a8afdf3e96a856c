/*
 * Pins down how dynamic_array grows, wraps foreign memory, copies and moves, by checking size,
 * capacity and data pointer after the operations. Growth is compared with exact capacities, so a
 * changed growth policy fails here even if the contents stay right. The tests share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/dynamic_array.h"

TEST(DynamicArray, PushBackDoublesFromOne) {
  dynamic_array<int> array;
  EXPECT_EQ(array.data(), nullptr);
  EXPECT_EQ(array.capacity(), 0u);
  std::vector<size_t> capacities;
  for (int i = 0; i < 9; ++i) {
    array.push_back(i * 10);
    capacities.push_back(array.capacity());
  }
  // The buffer grows when the size has reached the capacity, at pushes 1, 2, 3, 5 and 9.
  EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(array[i], i * 10);
  EXPECT_EQ(array.back(), 80);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 16, 0u);
}

TEST(DynamicArray, PushBackOfOwnElementSurvivesGrowth) {
  dynamic_array<int> array;
  array.push_back(7);
  // The argument refers into the array's own buffer. At sizes 1, 2 and 4 the push has to grow, so
  // the value must be taken before the old storage goes.
  for (int i = 0; i < 5; ++i) array.push_back(array[0]);
  EXPECT_EQ(array.size(), 6u);
  for (int value : array) EXPECT_EQ(value, 7);
}

TEST(DynamicArray, ResizeUninitializedGrowth) {
  struct Case {
    size_t start, request;
    bool doubling;
    size_t capacity;
  };
  const Case cases[] = {
      {4, 5, true, 8},   // doubling suffices
      {4, 9, true, 9},   // doubling is not enough: exactly n
      {4, 5, false, 5},  // no doubling asked
      {4, 3, true, 4},   // shrinking keeps the capacity
  };
  for (const Case& c : cases) {
    dynamic_array<int> array;
    // Sets the capacity and leaves the size at 0, so the growth below starts from the capacity
    // alone.
    array.reserve(c.start);
    array.resize_uninitialized(c.request, c.doubling);
    EXPECT_EQ(array.size(), c.request);
    EXPECT_EQ(array.capacity(), c.capacity) << c.start << " -> " << c.request;
  }
}

TEST(DynamicArray, ReserveNeverShrinksAndClearFrees) {
  dynamic_array<double> array(kMemGeometry);
  array.reserve(10);
  array.reserve(3);
  EXPECT_EQ(array.capacity(), 10u);
  array.resize_initialized(4, 2.5);
  EXPECT_EQ(array[3], 2.5);
  array.clear();
  EXPECT_EQ(array.data(), nullptr);
  EXPECT_EQ(array.size(), 0u);
  EXPECT_EQ(array.capacity(), 0u);
  // Clearing gives up the buffer but not the label.
  EXPECT_EQ(array.get_memory_label(), kMemGeometry);
}

TEST(DynamicArray, WrappedBufferIsCopiedOnGrowthAndNeverFreed) {
  int foreign[3] = {1, 2, 3};
  {
    dynamic_array<int> array(foreign, 3, kMemDefault);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_EQ(array.data(), foreign);
    array[0] = 10;  // writes go to the foreign buffer while wrapped
    EXPECT_EQ(foreign[0], 10);
    // The buffer is full with 3 of 3, so this push allocates, doubling the capacity to 6.
    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), foreign);
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{10, 2, 3, 4}));
    array[1] = 20;
  }
  // The wrapped buffer is untouched by the copy and by destruction (a free would crash under
  // the sanitizers, since it is a stack array).
  EXPECT_EQ(foreign[1], 2);
  {
    dynamic_array<int> array(foreign, 3, kMemDefault);
    // Still wrapped here, so clearing must let go of the stack array without freeing it.
    array.clear();
  }
  EXPECT_EQ(foreign[2], 3);
}

TEST(DynamicArray, CopyMoveInsertErase) {
  dynamic_array<int> a;
  for (int i = 0; i < 5; ++i) a.push_back(i);
  dynamic_array<int> b(a);
  // Erasing [1, 3) turns 0 1 2 3 4 into 0 3 4; the insert at index 1 then gives 0 7 8 3 4.
  b.erase(b.begin() + 1, b.begin() + 3);
  const int extra[] = {7, 8};
  b.insert(b.begin() + 1, extra, extra + 2);
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{0, 7, 8, 3, 4}));
  EXPECT_EQ(a.size(), 5u);
  dynamic_array<int> c(std::move(b));
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(c.size(), 5u);
  a = c;
  EXPECT_EQ(a[2], 8);
  // Equal contents must not mean a shared buffer.
  EXPECT_NE(a.data(), c.data());
}
