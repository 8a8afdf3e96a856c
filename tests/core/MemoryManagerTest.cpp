/*
 * Checks which allocator serves a memory label, which one takes a pointer back, and what is
 * reported when there is none or memory runs out. Allocation is routed by the label and, for
 * temporary labels, by the calling thread; freeing and reallocating look up the owner from the
 * pointer. The tests work on the one manager that GetMemoryManager returns. A thread has a
 * temporary stack allocator only between MemoryManagerThreadInitialize and
 * MemoryManagerThreadCleanup, so the tests set this up or leave it out on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "core/BaseAllocator.h"
#include "core/DefaultAllocator.h"
#include "core/IphoneNewLabelAllocator.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"
#include "core/STLAllocator.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"

namespace {

MemoryManager& Manager() { return GetMemoryManager(); }
// Searches the registered allocators by name, so that the tests need no fixed index; nullptr when
// none has that name.
BaseAllocator* Named(const char* name) {
  for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    if (std::strcmp(Manager().GetAllocatorAt(i)->GetName(), name) == 0)
      return Manager().GetAllocatorAt(i);
  return nullptr;
}

// The calling thread owns a temporary stack allocator while the fixture lives.
class WithTempAllocator : public ::testing::Test {
 protected:
  void SetUp() override { MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize); }
  // GoogleTest runs this even after a failed ASSERT, so the stack allocator doesn't outlive its
  // test. Tests outside the fixture count on the thread having none.
  void TearDown() override { MemoryManagerThreadCleanup(); }
};

}  // namespace

TEST(MemoryManager, AllocatorsInRegistrationOrder) {
  const char* names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete",
                         "ALLOC_GAMEOBJECT",  "ALLOC_GFX",     "ALLOC_PROFILER"};
  ASSERT_EQ(Manager().GetAllocatorCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(Manager().GetAllocatorAt(i)->GetName(), names[i]);
    // An allocator's own index must equal its position in the manager, so the two can be used
    // interchangeably.
    EXPECT_EQ(Manager().GetAllocatorAt(i)->GetAllocatorIndex(), i);
  }
}

// The ranges are inclusive and cover labels 0 to 146 without a gap. The fixture matters for the
// last one: on a thread without a stack allocator, temporary labels resolve to the default heap
// instead.
TEST_F(WithTempAllocator, LabelRouting) {
  struct Range {
    int first, last;
    const char* allocator;
  } table[] = {
      {0, 1, "ALLOC_DEFAULT"},    {2, 2, "IOS new_delete"},     {3, 4, "ALLOC_DEFAULT"},
      {5, 9, "ALLOC_GFX"},        {10, 10, "ALLOC_DEFAULT"},    {11, 11, "ALLOC_GFX"},
      {12, 28, "ALLOC_DEFAULT"},  {29, 29, "ALLOC_GAMEOBJECT"}, {30, 36, "ALLOC_DEFAULT"},
      {37, 39, "ALLOC_PROFILER"}, {40, 72, "ALLOC_DEFAULT"},    {73, 146, "ALLOC_TEMP_THREAD"}};
  for (const Range& r : table)
    for (int label = r.first; label <= r.last; ++label)
      EXPECT_EQ(Manager().GetAllocator(label), Named(r.allocator)) << label;
  // One past the last label, far past it and below zero: a label outside the table has no
  // allocator.
  EXPECT_EQ(Manager().GetAllocator(147), nullptr);
  EXPECT_EQ(Manager().GetAllocator(1000), nullptr);
  EXPECT_EQ(Manager().GetAllocator(-1), nullptr);
}

TEST(MemoryManager, TempLabelsUseTheDefaultHeapWithoutAThreadAllocator) {
  // The test thread has no stack allocator here.
  EXPECT_EQ(Manager().GetAllocator(kMemDefaultTemp), Named("ALLOC_DEFAULT"));
  EXPECT_EQ(Manager().GetAllocator(kMemLabelSeperator), Named("ALLOC_DEFAULT"));
  // With no stack allocator behind it, the temporary allocator must still answer queries: it owns
  // no address and reserves nothing.
  EXPECT_FALSE(Manager().GetTempAllocator()->Contains(&Manager()));
  EXPECT_EQ(Manager().GetTempAllocator()->GetReservedBytes(), 0u);
}

// The same label leads to different allocators on the two threads: the default heap on the plain
// one, the stack allocator on the engine one. Freeing by label alone would hand the block to the
// wrong one, so the owner has to be found from the pointer.
TEST(MemoryManager, TempBlockFromAPlainThreadIsFreedByTheDefaultHeapFromAnEngineThread) {
  BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
  const size_t before = defaultHeap->GetAllocatedBytes();
  void* p = nullptr;
  // This thread has ended before the block is freed, so the block must not depend on the thread
  // that took it.
  std::thread([&] { p = MallocWithLabel(100, kMemFileTemp, "t", 1); }).join();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), defaultHeap);

  LogCapture capture;
  std::thread([&] {
    MemoryManagerThreadInitialize(MemoryManager::kEngineThreadTempSize);
    EXPECT_EQ(Manager().GetAllocator(kMemFileTemp), Manager().GetTempAllocator());
    FreeWithLabel(p, kMemFileTemp);
    MemoryManagerThreadCleanup();
  }).join();
  EXPECT_TRUE(capture.Records().empty());
  // Compared with the count taken before the allocation, since the default heap may hold other
  // blocks.
  EXPECT_EQ(defaultHeap->GetAllocatedBytes(), before);
  EXPECT_FALSE(defaultHeap->Contains(p));
}

TEST(MemoryManager, ZeroSizes) {
  LogCapture capture;
  // A labelled request for zero bytes gives nullptr and is no error, so nothing is logged even
  // without the may-fail option.
  EXPECT_EQ(MallocWithLabel(0, kMemDefault, "f", 1), nullptr);
  EXPECT_EQ(ReallocAlignedWithLabel(nullptr, 0, 16, kMemDefault, 0, "f", 1), nullptr);
  EXPECT_TRUE(capture.Records().empty());
  EXPECT_EQ(capture.Console(), "");

  // Unlike the labelled calls, operator new must return a non-null pointer for zero bytes, so a
  // real block of at least 4 bytes stands behind it.
  char* p = new char[0];
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Named("IOS new_delete")->Contains(p));
  EXPECT_GE(Named("IOS new_delete")->GetAllocationSize(p), 4u);
  delete[] p;
  EXPECT_FALSE(Named("IOS new_delete")->Contains(p));
}

TEST(MemoryManager, NewAndDeleteGoThroughTheNewDeleteAllocator) {
  BaseAllocator* newDelete = Named("IOS new_delete");
  std::string* text = new std::string(100, 'x');
  EXPECT_TRUE(newDelete->Contains(text));
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(text), newDelete);
  // Ownership holds for the start of a block only: an address 4 bytes into it isn't recognised.
  EXPECT_FALSE(newDelete->Contains(reinterpret_cast<char*>(text) + 4));
  delete text;

  struct alignas(128) Wide {
    char bytes[128];
  };
  Wide* wide = new Wide;
  // An alignment above the usual one for new must be honoured, and the block must still belong to
  // the same allocator.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
  EXPECT_TRUE(newDelete->Contains(wide));
  delete wide;
}

// The label given when freeing need not match the one used to allocate. Both directions are tried:
// a block from new freed by label, and a labelled block given to operator delete.
TEST(MemoryManager, BlocksMayBeFreedUnderAnotherLabel) {
  void* fromNew = ::operator new(64);
  void* fromGfx = MallocWithLabel(64, kMemTexture, "f", 1);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(fromGfx), Named("ALLOC_GFX"));
  LogCapture capture;
  FreeWithLabel(fromNew, kMemDefault);
  ::operator delete(fromGfx);
  EXPECT_TRUE(capture.Records().empty());
  EXPECT_FALSE(Named("IOS new_delete")->Contains(fromNew));
  EXPECT_FALSE(Named("ALLOC_GFX")->Contains(fromGfx));
}

TEST(MemoryManager, ReallocateFindsTheOwnerAndKeepsTheData) {
  char* p = static_cast<char*>(MallocWithLabel(8, kMemBaseObject, "f", 1));
  // Eight bytes are the seven letters and the terminator, so the string comparison after the move
  // also checks the last byte.
  std::memcpy(p, "abcdefg", 8);
  char* q = static_cast<char*>(ReallocAlignedWithLabel(p, 5000, 64, kMemDefault, 0, "f", 2));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abcdefg");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
  // The call passed kMemDefault, yet the grown block stays with the allocator that owned the old
  // one.
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(q), Named("ALLOC_GAMEOBJECT"));
  FreeWithLabel(q, kMemBaseObject);
}

// Pointers no allocator owns are reported and left alone: the system heap would corrupt itself
// on them.
TEST_F(WithTempAllocator, UnownedPointersAreReportedAndLeftAlone) {
  char* block = static_cast<char*>(MallocWithLabel(64, kMemDefault, "f", 1));
  int onTheStack = 0;
  LogCapture capture;
  // Points inside a live block rather than at its start, so no allocator claims it. The next call
  // passes a local variable, which never came from an allocator.
  FreeWithLabel(block + 16, kMemDefault);
  FreeWithLabel(&onTheStack, kMemNewDelete);
  EXPECT_EQ(ReallocAlignedWithLabel(block + 16, 128, 16, kMemDefault, 0, "f", 2), nullptr);
  const auto records = capture.Records();
  // One record for each bad call, in call order; the label in the text is the one the caller
  // passed, not that of the block.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message,
            "Freeing memory that no allocator owns (MemoryLabel: Default); it is left alone");
  EXPECT_EQ(records[1].message,
            "Freeing memory that no allocator owns (MemoryLabel: NewDelete); it is left alone");
  EXPECT_EQ(records[2].message,
            "Reallocating memory that no allocator owns (MemoryLabel: Default); it is left alone");
  for (const LogRecord& r : records) {
    EXPECT_EQ(r.mode, kLogModeError);
    EXPECT_EQ(r.file, "Runtime/Allocator/MemoryManager");
  }
  // The bad free and reallocation into its middle left the block allocated, so it can be freed
  // normally.
  EXPECT_TRUE(Named("ALLOC_DEFAULT")->Contains(block));
  FreeWithLabel(block, kMemDefault);
}

TEST_F(WithTempAllocator, TempBlockFreedFromAnotherEngineThreadIsReportedNotCorrupted) {
  void* p = MallocWithLabel(32, kMemDefaultTemp, "f", 1);
  ASSERT_TRUE(Manager().GetTempAllocator()->Contains(p));
  LogCapture capture;
  std::thread([&] {
    // The worker gets a stack allocator of its own, and the lookup sees only that of the calling
    // thread. The other thread's block therefore counts as unowned here, although its owner is
    // still alive.
    MemoryManagerThreadInitialize(MemoryManager::kEngineThreadTempSize);
    FreeWithLabel(p, kMemDefaultTemp);
    MemoryManagerThreadCleanup();
  }).join();
  EXPECT_EQ(
      capture.Count(
          "Freeing memory that no allocator owns (MemoryLabel: DefaultTemp); it is left alone"),
      1);
  // Still the owner's, and freed properly by it.
  StackAllocator* own = Manager().GetTempAllocator()->GetCurrentAllocator();
  EXPECT_EQ(own->GetAllocatedBytes(), 32u);
  FreeWithLabel(p, kMemDefaultTemp);
  EXPECT_EQ(own->GetAllocatedBytes(), 0u);
}

// Turns the abort off so that a failed allocation returns to the test, and back on afterwards so
// that later tests run with it.
class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override { SetAbortOnOutOfMemory(false); }
  void TearDown() override { SetAbortOnOutOfMemory(true); }
};

TEST_F(OutOfMemory, MayFailReturnsNullSilently) {
  LogCapture capture;
  // This is 2147483648, one more than the 2147483647 that 31 bits can hold, so the request fails
  // without using up any memory.
  const size_t tooLarge = size_t(1) << 31;  // more than the default header's 31 size bits
  EXPECT_EQ(MallocAlignedWithLabel(tooLarge, 16, kMemDefault, kAllocateOptionMayFail, "f", 1),
            nullptr);
  // Label 147 has no allocator, and with the may-fail option this too gives nullptr without a
  // report.
  EXPECT_EQ(MallocAlignedWithLabel(16, 16, 147, kAllocateOptionMayFail, "f", 1), nullptr);
  EXPECT_TRUE(capture.Records().empty());
  EXPECT_EQ(capture.Console(), "");
}

TEST_F(OutOfMemory, ReportIsPrintedAndLoggedAsFatal) {
  LogCapture capture;
  EXPECT_EQ(MallocAlignedWithLabel(size_t(1) << 31, 32, kMemFile, 0, "Some/Caller", 77), nullptr);
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].mode, 0x8011);
  EXPECT_EQ(records[0].line, 613);
  EXPECT_EQ(records[0].file, "Runtime/Allocator/MemoryManager");
  const std::string& text = records[0].message;
  const std::string head =
      "Could not allocate memory: System out of memory!\n"
      "Trying to allocate: 2147483648B with 32 alignment. MemoryLabel: File\n"
      "Allocation happend at: Line:77 in Some/Caller\n"
      "Memory overview\n\n"
      "\n[ ALLOC_TEMP_THREAD ] used: 0B | peak: 0B | reserved: 0B \n"
      "\n[ ALLOC_DEFAULT ] used: ";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // The empty size table follows the line of the failing label's allocator only.
  const size_t table = text.find("Size           |  Num Used|  Num Free|\n");
  ASSERT_NE(table, std::string::npos);
  EXPECT_EQ(text.find("Size", table + 1), std::string::npos);
  // The table's heading is 39 characters with its line break, so the next allocator's line must
  // follow at once: the table has no rows.
  EXPECT_EQ(text.substr(table + 39, 20), "\n[ IOS new_delete ] ");
  for (const char* name : {"ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
    EXPECT_NE(text.find(std::string("\n[ ") + name + " ] used: "), std::string::npos);
  // Printed verbatim, then logged.
  EXPECT_EQ(capture.Console(),
            text + text + "\n \n(Filename: Runtime/Allocator/MemoryManager Line: 613)\n\n");
}

TEST_F(OutOfMemory, CustomLabelsHaveNoAllocator) {
  LogCapture capture;
  // Label 200 lies beyond the table, so the report calls it Custom. No allocator failed, hence no
  // size table is printed after any of them.
  EXPECT_EQ(MallocWithLabel(16, 200, "f", 9), nullptr);
  ASSERT_EQ(capture.Records().size(), 1u);
  const std::string text = capture.Records()[0].message;
  EXPECT_NE(text.find("Trying to allocate: 16B with 16 alignment. MemoryLabel: Custom\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Num Used"), std::string::npos);
}

TEST(OutOfMemoryDeathTest, AbortsAfterTheReport) {
  // EXPECT_DEATH runs the call in a child process, so the abort doesn't end the test run. It needs
  // the abort switched on, which is why this test stays out of the OutOfMemory fixture.
  EXPECT_DEATH(MallocWithLabel(size_t(1) << 31, kMemDefault, "f", 1), "");
}

TEST(MemoryManager, StaticBlockHoldsTheManagerAndItsAllocators) {
  // 3452 bytes (2960 used) with 32-bit pointers; here sized from the classes themselves, each
  // in a slot of whole 64-byte lines.
  const size_t expected = ((sizeof(MemoryManager) + 63) & ~63ul) +
                          ((sizeof(TLSAllocator<StackAllocator>) + 63) & ~63ul) +
                          4 * ((sizeof(KorvaDefaultAllocator<LowLevelAllocator>) + 63) & ~63ul) +
                          ((sizeof(IphoneNewLabelAllocator) + 63) & ~63ul);
  EXPECT_EQ(GetMemoryManagerStaticBlockSize(), expected);
  // Used equals size, so the slots fill the block exactly and another allocator would need a
  // larger one.
  EXPECT_EQ(GetMemoryManagerStaticBlockUsed(), expected);
}

TEST(StlAllocator, ContainersCarryTheirLabel) {
  std::vector<int, StlAllocator<int>> vertices{StlAllocator<int>(kMemVertexData)};
  // The storage is allocated here, after the label was set, so it shows which allocator the
  // container asks.
  vertices.resize(1000, 7);
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(vertices.data()), Named("ALLOC_GFX"));
  std::vector<int, StlAllocator<int>> copy(vertices);  // copies keep the label
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(copy.data()), Named("ALLOC_GFX"));
  std::basic_string<char, std::char_traits<char>, StlAllocator<char>> text{
      StlAllocator<char>(kMemFile)};
  // 200 characters are too many for a string's internal buffer. A short text could be stored
  // inside the string object itself, and its address would then belong to no allocator.
  text.assign(200, 'x');
  EXPECT_EQ(Manager().GetAllocatorContainingPtr(text.data()), Named("ALLOC_DEFAULT"));
}
