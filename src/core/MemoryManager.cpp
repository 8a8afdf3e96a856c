#include "core/MemoryManager.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/BaseAllocator.h"
#include "core/DefaultAllocator.h"
#include "core/IphoneNewLabelAllocator.h"
#include "core/Logging.h"
#include "core/LowLevelAllocator.h"
#include "core/STLAllocator.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"

namespace {

const char* const kMemoryManagerSource = "Runtime/Allocator/MemoryManager";

typedef KorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Every slot of the static block starts on a 64-byte boundary: the allocators keep cache-line
// aligned counters, and their constructors may rely on that alignment.
constexpr size_t kStaticSlotAlignment = 64;
constexpr size_t RoundUpToSlot(size_t n) {
  return (n + kStaticSlotAlignment - 1) & ~(kStaticSlotAlignment - 1);
}

// The manager and its six allocators, each raised to a whole slot as StaticBlockAllocate does.
constexpr size_t kStaticBlockSize =
    RoundUpToSlot(sizeof(MemoryManager)) + RoundUpToSlot(sizeof(TempAllocator)) +
    4 * RoundUpToSlot(sizeof(DefaultAllocator)) + RoundUpToSlot(sizeof(IphoneNewLabelAllocator));
static_assert(alignof(MemoryManager) <= kStaticSlotAlignment &&
                  alignof(TempAllocator) <= kStaticSlotAlignment &&
                  alignof(DefaultAllocator) <= kStaticSlotAlignment &&
                  alignof(IphoneNewLabelAllocator) <= kStaticSlotAlignment,
              "a static-block slot is aligned for every object placed in it");

// Zero-initialised and constant-initialised: usable before any constructor of the program runs.
alignas(kStaticSlotAlignment) char g_StaticBlock[kStaticBlockSize];
size_t g_StaticBlockUsed = 0;
std::atomic<MemoryManager*> g_MemoryManager{nullptr};
pthread_mutex_t g_MemoryManagerCreation = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> g_AbortOnOutOfMemory{true};
thread_local bool t_InsideOutOfMemoryReport = false;
// The calling thread's stack allocator, mirrored from the temp allocator's thread key (set and
// cleared together in ThreadInitialize and ThreadCleanup): temporary allocations are a pointer
// bump and should not pay for key lookups on the way.
// Initial-exec: the engine links statically into its programs, and the default TLS model of
// position-independent code would make every access a call.
__attribute__((tls_model("initial-exec"))) thread_local StackAllocator* t_ThreadStack = nullptr;
// The allocator of the NewDelete label, fixed at construction: operator new and delete call it
// directly rather than through the label table and a virtual call.
IphoneNewLabelAllocator* g_NewDeleteAllocator = nullptr;
// The same for the labels served by a default heap allocator (null for the others): their
// blocks are allocated and freed without the virtual calls and with the heap's paths inline.
DefaultAllocator* g_DefaultHeapOfLabel[kMemLabelSeperator] = {};

void* StaticBlockAllocate(size_t size) {
  size = RoundUpToSlot(size);
  if (g_StaticBlockUsed + size > kStaticBlockSize) return nullptr;
  void* p = g_StaticBlock + g_StaticBlockUsed;
  g_StaticBlockUsed += size;
  return p;
}

template <class T>
T* StaticBlockNew(const char* name) {
  void* memory = StaticBlockAllocate(sizeof(T));
  return memory != nullptr ? new (memory) T(name) : nullptr;
}

typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char>> ReportString;

template <class String>
void AppendFormat(String& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

template <class String>
void AppendFormat(String& text, const char* format, ...) {
  char buffer[10240];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  text += buffer;
}

__attribute__((noinline)) void ReportUnowned(const char* what, MemoryLabel label) {
  char text[256];
  snprintf(text, sizeof text,
           "%s memory that no allocator owns (MemoryLabel: %s); it is left alone", what,
           GetMemoryLabelName(label));
  LogAt(kLogModeError, text, LogSite{kMemoryManagerSource, __LINE__});
}

}  // namespace

namespace {

__attribute__((noinline)) MemoryManager& CreateMemoryManager() {
  MemoryManager* manager;
  pthread_mutex_lock(&g_MemoryManagerCreation);
  manager = g_MemoryManager.load(std::memory_order_relaxed);
  if (manager == nullptr) {
    manager = new (StaticBlockAllocate(sizeof(MemoryManager))) MemoryManager();
    g_MemoryManager.store(manager, std::memory_order_release);
  }
  pthread_mutex_unlock(&g_MemoryManagerCreation);
  return *manager;
}

inline MemoryManager& Manager() {
  MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
  if (__builtin_expect(manager != nullptr, 1)) return *manager;
  return CreateMemoryManager();
}

}  // namespace

MemoryManager& GetMemoryManager() { return Manager(); }

// Normally the first operator new of the process builds the manager; this makes sure it exists
// before any ordinary static initialiser runs even in a program that allocates no other way.
__attribute__((constructor(101))) static void BuildMemoryManagerEarly() { Manager(); }

size_t GetMemoryManagerStaticBlockSize() { return kStaticBlockSize; }
size_t GetMemoryManagerStaticBlockUsed() { return g_StaticBlockUsed; }

void SetAbortOnOutOfMemory(bool abortOnOutOfMemory) {
  g_AbortOnOutOfMemory.store(abortOnOutOfMemory);
}

MemoryManager::MemoryManager() {
  m_TempAllocator = StaticBlockNew<TempAllocator>("ALLOC_TEMP_THREAD");
  RegisterAllocator(m_TempAllocator);
  BaseAllocator* defaultAllocator = StaticBlockNew<DefaultAllocator>("ALLOC_DEFAULT");
  RegisterAllocator(defaultAllocator);
  IphoneNewLabelAllocator* newDelete = StaticBlockNew<IphoneNewLabelAllocator>("IOS new_delete");
  RegisterAllocator(newDelete);
  g_NewDeleteAllocator = newDelete;
  BaseAllocator* gameObject = StaticBlockNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
  RegisterAllocator(gameObject);
  BaseAllocator* gfx = StaticBlockNew<DefaultAllocator>("ALLOC_GFX");
  RegisterAllocator(gfx);
  BaseAllocator* profiler = StaticBlockNew<DefaultAllocator>("ALLOC_PROFILER");
  RegisterAllocator(profiler);

  for (int label = 0; label < kMemLabelSeperator; ++label)
    m_LabelAllocators[label] = defaultAllocator;
  m_LabelAllocators[kMemNewDelete] = newDelete;
  for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry,
                            kMemGeometry, kMemBatchedGeometry, kMemTexture})
    m_LabelAllocators[label] = gfx;
  m_LabelAllocators[kMemBaseObject] = gameObject;
  for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
    m_LabelAllocators[label] = profiler;
  for (int label = kMemLabelSeperator; label < kMemLabelCount; ++label)
    m_LabelAllocators[label] = m_TempAllocator;
  for (int label = 0; label < kMemLabelSeperator; ++label) {
    BaseAllocator* allocator = m_LabelAllocators[label];
    if (allocator != nullptr && allocator != newDelete)
      g_DefaultHeapOfLabel[label] = static_cast<DefaultAllocator*>(allocator);
  }
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator) {
  if (allocator != nullptr && m_AllocatorCount < kMaxAllocators)
    m_Allocators[m_AllocatorCount++] = allocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) {
  if (static_cast<unsigned>(label) >= static_cast<unsigned>(kMemLabelCount)) return nullptr;
  BaseAllocator* allocator = m_LabelAllocators[label];
  if (allocator != m_TempAllocator) return allocator;
  // Temporary labels fall back to the default heap on threads without a stack allocator.
  if (t_ThreadStack != nullptr) return allocator;
  return m_LabelAllocators[kMemDefault];
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* p) {
  for (int i = 0; i < m_AllocatorCount; ++i) {
    if (m_Allocators[i]->Contains(p)) return m_Allocators[i];
  }
  return nullptr;
}

// The hot paths take routing and the stack allocator's bump inline; reports stay out of line.
__attribute__((flatten)) void* MemoryManager::Allocate(size_t size, int align, MemoryLabel label,
                                                       int options, const char* file, int line) {
  if (size == 0) return nullptr;
  void* p;
  BaseAllocator* allocator = static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount)
                                 ? m_LabelAllocators[label]
                                 : nullptr;
  if (allocator == m_TempAllocator) {
    if (StackAllocator* stack = t_ThreadStack)
      p = stack->Allocate(size, align);  // no forwarding detour
    else
      p = m_LabelAllocators[kMemDefault]->Allocate(size, align);
  } else {
    p = allocator != nullptr ? allocator->Allocate(size, align) : nullptr;
  }
  if (p == nullptr && (options & kAllocateOptionMayFail) == 0)
    OutOfMemoryError(p, size, align, label, file, line);
  return p;
}

void* MemoryManager::Reallocate(void* p, size_t size, int align, MemoryLabel label, int options,
                                const char* file, int line) {
  if (p == nullptr && size == 0) return nullptr;
  BaseAllocator* allocator = GetAllocator(label);
  void* q = nullptr;
  if (p != nullptr && allocator != nullptr && allocator->TryReallocate(p, size, align, &q)) {
    if (q == nullptr && (options & kAllocateOptionMayFail) == 0)
      OutOfMemoryError(q, size, align, label, file, line);
    return q;
  }
  if (p != nullptr) {
    allocator = GetAllocatorContainingPtr(p);
    if (allocator == nullptr) {
      // Not a block of ours, perhaps not a heap block at all: handing it to the system heap
      // would corrupt it.
      ReportUnowned("Reallocating", label);
      return nullptr;
    }
  }
  q = allocator != nullptr ? allocator->Reallocate(p, size, align) : nullptr;
  if (q == nullptr && (options & kAllocateOptionMayFail) == 0)
    OutOfMemoryError(q, size, align, label, file, line);
  return q;
}

__attribute__((flatten)) void MemoryManager::Deallocate(void* p, MemoryLabel label) {
  if (p == nullptr) return;
  if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount) &&
      m_LabelAllocators[label] == m_TempAllocator) {
    if (StackAllocator* stack = t_ThreadStack) {
      if (stack->Contains(p)) {
        stack->Deallocate(p);
        return;
      }
      DeallocateAnyAllocator(p, label);
      return;
    }
  }
  BaseAllocator* allocator = GetAllocator(label);
  if (allocator != nullptr && allocator->TryDeallocate(p)) return;
  DeallocateAnyAllocator(p, label);
}

__attribute__((noinline)) void MemoryManager::DeallocateAnyAllocator(void* p, MemoryLabel label) {
  if (p == nullptr) return;
  for (int i = 0; i < m_AllocatorCount; ++i) {
    if (m_Allocators[i]->TryDeallocate(p)) return;
  }
  // An interior pointer, a temporary block of another thread, or memory from elsewhere: freeing
  // it through the system heap would corrupt the heap, so it is reported and leaked.
  ReportUnowned("Freeing", label);
}

void MemoryManager::ThreadInitialize(size_t stackSize) {
  if (m_TempAllocator->GetReservedBytes() != 0) return;
  StackAllocator* allocator = new StackAllocator(stackSize, "ALLOC_TEMP_THREAD");
  if (allocator->GetReservedBytes() == 0) {
    delete allocator;  // no block: the thread's temporary memory comes from the default heap
    return;
  }
  m_TempAllocator->SetCurrentAllocator(allocator);
  t_ThreadStack = allocator;
}

void MemoryManager::ThreadCleanup() {
  StackAllocator* allocator = m_TempAllocator->GetCurrentAllocator();
  if (allocator == nullptr) return;
  m_TempAllocator->SetCurrentAllocator(nullptr);
  t_ThreadStack = nullptr;
  delete allocator;
}

template <class String>
void MemoryManager::LogMemoryOverview(String& text, MemoryLabel label) {
  text += "Memory overview\n\n";
  BaseAllocator* failing = GetAllocator(label);
  for (int i = 0; i < m_AllocatorCount; ++i) {
    BaseAllocator* allocator = m_Allocators[i];
    AppendFormat(text, "\n[ %s ] used: %uB | peak: %uB | reserved: %uB \n", allocator->GetName(),
                 static_cast<unsigned>(allocator->GetAllocatedBytes()),
                 static_cast<unsigned>(allocator->GetPeakAllocatedBytes()),
                 static_cast<unsigned>(allocator->GetReservedBytes()));
    if (allocator != failing) continue;
    uint32_t used[30] = {};
    uint32_t freeCounts[30] = {};
    allocator->GetUsedCountsBySize(used, 30);
    allocator->GetFreeCountsBySize(freeCounts, 30);
    AppendFormat(text, "%-15s|%10s|%10s|\n", "Size", "Num Used", "Num Free");
    for (unsigned j = 0; j < 29; ++j) {
      if (used[j] == 0 && freeCounts[j] == 0) continue;
      AppendFormat(text, "%7u-%-7u|%10u|%10u|\n", 1u << j, (1u << (j + 1)) - 1, used[j],
                   freeCounts[j]);
    }
  }
}

template void MemoryManager::LogMemoryOverview<std::string>(std::string&, MemoryLabel);
template void MemoryManager::LogMemoryOverview<ReportString>(ReportString&, MemoryLabel);

__attribute__((noinline)) void MemoryManager::OutOfMemoryError(const void* result, size_t size,
                                                               int align, MemoryLabel label,
                                                               const char* file, int line) {
  if (result != nullptr) return;
  // The report allocates; if that fails too, there is nothing more to say.
  if (!t_InsideOutOfMemoryReport) {
    t_InsideOutOfMemoryReport = true;
    {
      ReportString text{StlAllocator<char>(kMemMemoryProfilerStringTemp)};
      text.reserve(30720);
      text += "Could not allocate memory: System out of memory!\n";
      AppendFormat(text, "Trying to allocate: %uB with %d alignment. MemoryLabel: %s\n",
                   static_cast<unsigned>(size), align, GetMemoryLabelName(label));
      AppendFormat(text, "Allocation happend at: Line:%d in %s\n", line,
                   file != nullptr ? file : "");
      LogMemoryOverview(text, label);
      PrintConsole("%s", text.c_str());
      LogAt(kLogModeFatal, text, LogSite{kMemoryManagerSource, 613});
    }
    t_InsideOutOfMemoryReport = false;
  }
  // Callers do not check for null; continuing would only move the crash elsewhere.
  if (g_AbortOnOutOfMemory.load()) std::abort();
}

namespace {

// The separator and the temporary twins always route to the temp allocator: the label table
// never changes after construction.
inline bool IsTempLabel(MemoryLabel label) {
  return static_cast<unsigned>(label - kMemLabelSeperator) <
         static_cast<unsigned>(kMemLabelCount - kMemLabelSeperator);
}

// A temporary allocation that fits in the calling thread's block is a pointer bump, taken here
// before any routing; everything else goes through the manager.
inline void* AllocateTemp(size_t size, int align, MemoryLabel label) {
  if (IsTempLabel(label) && size != 0) {
    if (StackAllocator* stack = t_ThreadStack) return stack->AllocateInBlock(size, align);
  }
  return nullptr;
}

// MemoryManager::Allocate for a label of a default heap, or for any other label.
__attribute__((noinline)) void* AllocateRouted(size_t size, int align, MemoryLabel label,
                                               int options, const char* file, int line) {
  if (void* p = AllocateTemp(size, align, label)) return p;
  if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelSeperator)) {
    if (DefaultAllocator* heap = g_DefaultHeapOfLabel[label]) {
      if (size == 0) return nullptr;
      void* p = heap->DefaultAllocator::Allocate(size, align);  // no virtual call
      if (__builtin_expect(p == nullptr, 0) && (options & kAllocateOptionMayFail) == 0)
        Manager().OutOfMemoryError(p, size, align, label, file, line);
      return p;
    }
  }
  return Manager().Allocate(size, align, label, options, file, line);
}

// The default heap serving the label, null for the other labels (and before the manager exists).
inline DefaultAllocator* DefaultHeapOf(MemoryLabel label) {
  return static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelSeperator)
             ? g_DefaultHeapOfLabel[label]
             : nullptr;
}

__attribute__((noinline)) void FreeRouted(void* p, MemoryLabel label) {
  // Freeing the last temporary allocation, the usual order, needs no ownership test.
  if (IsTempLabel(label)) {
    if (StackAllocator* stack = t_ThreadStack) {
      if (stack->DeallocateLast(p)) return;
    }
  } else if (DefaultAllocator* heap = DefaultHeapOf(label)) {
    if (heap->DefaultAllocator::TryDeallocate(p)) return;
    Manager().DeallocateAnyAllocator(p, label);  // null is ignored there
    return;
  }
  Manager().Deallocate(p, label);
}

__attribute__((noinline)) void FreeUnowned(void* p, MemoryLabel label) {
  Manager().DeallocateAnyAllocator(p, label);  // null is ignored there
}

}  // namespace

// The usual cases inline, with the heap's paths: a default-heap label and a block that the
// thread's caches hold or take. Everything else goes the routed way.
void* MallocWithLabel(size_t size, MemoryLabel label, const char* file, int line) {
  if (DefaultAllocator* heap = DefaultHeapOf(label)) {
    void* p = heap->DefaultAllocator::Allocate(size, 16);  // no virtual call
    if (__builtin_expect(p != nullptr, 1)) return p;
  }
  return AllocateRouted(size, 16, label, kAllocateOptionNone, file, line);
}

void* MallocAlignedWithLabel(size_t size, int align, MemoryLabel label, int options,
                             const char* file, int line) {
  return AllocateRouted(size, align, label, options, file, line);
}

void* ReallocAlignedWithLabel(void* p, size_t size, int align, MemoryLabel label, int options,
                              const char* file, int line) {
  return Manager().Reallocate(p, size, align, label, options, file, line);
}

void FreeWithLabel(void* p, MemoryLabel label) {
  if (DefaultAllocator* heap = DefaultHeapOf(label)) {
    if (__builtin_expect(heap->DefaultAllocator::TryDeallocate(p), 1)) return;
    return FreeUnowned(p, label);
  }
  FreeRouted(p, label);
}

void FreeWithLabelAt(void* p, MemoryLabel label, const char*, int) { FreeWithLabel(p, label); }

void MemoryManagerThreadInitialize(size_t stackSize) { Manager().ThreadInitialize(stackSize); }

void MemoryManagerThreadCleanup() { Manager().ThreadCleanup(); }

// The program's operator new and delete go through the manager under NewDelete. They stay in
// this file so that any program linking the manager gets them together.
namespace {

// MemoryManager::Allocate and Deallocate under NewDelete, with the routing resolved.
__attribute__((noinline)) void* NewWithLabelSlow(size_t size, size_t align, int options,
                                                 const char* file) {
  MemoryManager& manager = Manager();  // the allocator exists once the manager does
  void* p = g_NewDeleteAllocator->Allocate(size, static_cast<int>(align));
  if (__builtin_expect(p == nullptr, 0) && (options & kAllocateOptionMayFail) == 0)
    manager.OutOfMemoryError(p, size, static_cast<int>(align), kMemNewDelete, file, 0);
  return p;
}

inline void* NewWithLabel(size_t size, size_t align, int options, const char* file) {
  if (size == 0) size = 4;
  if (IphoneNewLabelAllocator* allocator = g_NewDeleteAllocator) {
    void* p = allocator->Allocate(size, static_cast<int>(align));
    if (__builtin_expect(p != nullptr, 1)) return p;
  }
  return NewWithLabelSlow(size, align, options, file);
}

__attribute__((noinline)) void DeleteWithLabelSlow(void* p) {
  MemoryManager& manager = Manager();
  if (g_NewDeleteAllocator->TryDeallocate(p)) return;
  manager.DeallocateAnyAllocator(p, kMemNewDelete);
}

inline void DeleteWithLabel(void* p) {
  if (p == nullptr) return;
  if (IphoneNewLabelAllocator* allocator = g_NewDeleteAllocator) {
    if (__builtin_expect(allocator->TryDeallocate(p), 1)) return;
  }
  DeleteWithLabelSlow(p);
}

}  // namespace

void* operator new(size_t size) {
  return NewWithLabel(size, 16, kAllocateOptionNone, "Overloaded New");
}
void* operator new[](size_t size) {
  return NewWithLabel(size, 16, kAllocateOptionNone, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return NewWithLabel(size, 16, kAllocateOptionMayFail, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return NewWithLabel(size, 16, kAllocateOptionMayFail, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t align) {
  return NewWithLabel(size, static_cast<size_t>(align), kAllocateOptionNone, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align) {
  return NewWithLabel(size, static_cast<size_t>(align), kAllocateOptionNone, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return NewWithLabel(size, static_cast<size_t>(align), kAllocateOptionMayFail, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return NewWithLabel(size, static_cast<size_t>(align), kAllocateOptionMayFail, "Overloaded New[]");
}

void operator delete(void* p) noexcept { DeleteWithLabel(p); }
void operator delete[](void* p) noexcept { DeleteWithLabel(p); }
void operator delete(void* p, size_t) noexcept { DeleteWithLabel(p); }
void operator delete[](void* p, size_t) noexcept { DeleteWithLabel(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { DeleteWithLabel(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { DeleteWithLabel(p); }
void operator delete(void* p, std::align_val_t) noexcept { DeleteWithLabel(p); }
void operator delete[](void* p, std::align_val_t) noexcept { DeleteWithLabel(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { DeleteWithLabel(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { DeleteWithLabel(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  DeleteWithLabel(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  DeleteWithLabel(p);
}
