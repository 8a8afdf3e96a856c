/*
 * Joins the engine's native objects to the Mono runtime: it makes and finds wrappers, converts
 * strings and arrays, calls managed methods, and raises and logs managed exceptions. A wrapper
 * holds an instance id and a native pointer at the offsets in g_Layout, so
 * UpdateManagedObjectLayout has to run once the engine classes are known, before wrappers are read
 * with a layout that differs from the default. Calls end in mono_runtime_invoke or an unmanaged
 * thunk, and what they throw goes to LogMonoException, which turns it into a message, a trace and
 * a source position. Besides the layout, the shared state is the table of attached threads behind
 * its mutex and a generation counter that tells cached answers about script classes that they are
 * out of date.
 */
#include "script/ScriptingUtilities.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/AddressSanitizer.h"
#if KORVA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#include "baseclasses/Object.h"
#include "core/Logging.h"
#include "core/Mutex.h"
#include "core/Thread.h"
#include "script/MonoManager.h"
#include "script/NativeObjectBridge.h"

namespace scripting_utilities_detail {
// Behind the 16-byte object header: the int32 instance id, then the pointer-aligned native
// pointer. Re-read from the assembly whenever the engine classes are mapped.
ManagedObjectLayout g_Layout = {static_cast<int>(2 * sizeof(void*)),
                                static_cast<int>(2 * sizeof(void*) + sizeof(void*))};
}  // namespace scripting_utilities_detail
using scripting_utilities_detail::g_Layout;

namespace {

const char* const kUtilitiesFile = "Runtime/Scripting/ScriptingUtility";
const int kUtilitiesMonoBehaviourClassID = 114;

// The offset counts from the start of the object, header included, as mono_field_get_offset gives
// it for a field of a class.
char* FieldAddress(MonoObject* object, int offset) {
  return reinterpret_cast<char*>(object) + offset;
}

// Writes both halves of the link from wrapper to native object. AttachMonoWrapper calls it before
// it publishes the wrapper, so a wrapper found through the bridge already carries its id and
// pointer.
void SetWrapperFields(MonoObject* wrapper, int instanceID, Object* native) {
  // Neither field is a managed reference, so no write barrier is needed.
  std::memcpy(FieldAddress(wrapper, g_Layout.instanceIDOffset), &instanceID, sizeof instanceID);
  std::memcpy(FieldAddress(wrapper, g_Layout.nativeObjectOffset), &native, sizeof native);
}

// The first instance field of a bound object's class holds the native record's address.
// The first instance field behind the object header: declared by the base-most class that has
// one (a mirror class may inherit its address field, as AnimationState does from
// NativeReference).
int FirstInstanceFieldOffset(MonoClass* klass) {
  // The runtime walks from a class to its parent only, while the answer needs the base-most class
  // first, so the chain is collected and then read backwards.
  std::vector<MonoClass*> chain;
  for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    chain.push_back(current);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // A null iterator starts the list of fields that this one class declares; inherited fields
    // come up when the loop reaches the class that declares them.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(*it, &iterator)) {
      if ((mono_field_get_flags(field) & 0x10) == 0) {  // FIELD_ATTRIBUTE_STATIC
        return static_cast<int>(mono_field_get_offset(field));
      }
    }
  }
  // No class in the chain has an instance field. SetFirstField then writes nothing and
  // GetBoundRecord answers null.
  return -1;
}

void SetFirstField(MonoObject* object, void* record) {
  const int offset = FirstInstanceFieldOffset(mono_object_get_class(object));
  if (offset >= 0) std::memcpy(FieldAddress(object, offset), &record, sizeof record);
}

// The object comes from the manager when there is one, otherwise straight from the current domain.
// It is not rooted here: the callers put it under a pinned handle.
MonoObject* NewBoundObject(void* record, MonoClass* klass, bool runConstructor) {
  MonoManager* manager = GetMonoManager();
  MonoObject* object = manager != nullptr ? manager->InstantiateScriptingClass(klass)
                                          : mono_object_new(mono_domain_get(), klass);
  if (object == nullptr) return nullptr;
  if (runConstructor) mono_runtime_object_init(object);
  // The record is written after the constructor, so that a constructor or field initialiser that
  // sets the same field cannot overwrite it.
  SetFirstField(object, record);
  return object;
}

// An id of 0 stands for no context, which is also what InstanceIDToMonoWrapper takes as no object.
int ContextInstanceID(Object* context) {
  return context != nullptr ? GetNativeObjectBridge().GetInstanceID(context) : 0;
}

void LogUtilitiesScriptError(const std::string& message, Object* context) {
  LogAt(kLogModeError, message, LogSite{kUtilitiesFile, 0}, ContextInstanceID(context));
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 1023 characters plus the terminator, so a very long method or class name
// shortens the message and does not overrun the buffer.
std::string Format(const char* format, ...) {
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// The runtime unwinds the native frames between a raise and the managed caller itself, without
// telling the address sanitizer, which would otherwise keep those frames' stack poisoned.
[[noreturn]] void RaiseManaged(MonoException* exception) {
#if KORVA_ADDRESS_SANITIZER
  __asan_handle_no_return();
#endif
  mono_raise_exception(exception);
  // The raise does not come back, and C++ destructors of the frames it leaves are not run. Code
  // that raises must therefore release its locks and heap memory first.
  std::abort();  // not reached
}

// The message buffer of the raising thread: the raise leaves no frame to free anything in.
thread_local char t_RaiseMessage[kRaiseMessageBufferSize];

// Formats the message into the thread's own buffer and raises the named class. If the image is
// null or lacks the class, System.Exception is raised with the same message, so the caller still
// never continues past this call.
[[noreturn]] void RaiseFromImage(MonoImage* image, const char* nameSpace, const char* className,
                                 const char* format, va_list arguments) {
  vsnprintf(t_RaiseMessage, sizeof t_RaiseMessage, format, arguments);
  MonoException* exception = nullptr;
  if (image != nullptr && mono_class_from_name(image, nameSpace, className) != nullptr) {
    exception = mono_exception_from_name_msg(image, nameSpace, className, t_RaiseMessage);
  } else {
    exception =
        mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", t_RaiseMessage);
  }
  RaiseManaged(exception);
}

// Answers whether the type is a List of some element type and hands its class back through klass.
// The image is compared as well as the names, so a script's own class called List in the same
// namespace does not match. klass may be set even when the answer is false, so it is to be used
// only after true.
bool IsListOfT(int typeCode, MonoType* type, MonoClass** klass) {
  if (typeCode != 21 || type == nullptr) return false;  // MONO_TYPE_GENERICINST
  *klass = mono_class_from_mono_type(type);
  return *klass != nullptr && mono_class_get_image(*klass) == mono_get_corlib() &&
         std::strcmp(mono_class_get_name(*klass), "List`1") == 0 &&
         std::strcmp(mono_class_get_namespace(*klass), "System.Collections.Generic") == 0;
}

// One slot of the attach table. The thread and the count mean something only while used is set;
// the count is the number of attaches not yet matched by a detach.
struct AttachedThread {
  bool used;
  pthread_t thread;
  int count;
};

// Guards the whole table below: finding a slot, changing its count and taking or freeing it happen
// under one lock.
Mutex g_AttachMutex;
// The table has static storage and so starts out with every slot unused. Its fixed size limits how
// many threads can be attached through it at one time.
AttachedThread g_AttachedThreads[kMaxAttachedThreads];

}  // namespace

// --- Wrappers ---------------------------------------------------------------------------------

const ManagedObjectLayout& GetManagedObjectLayout() { return g_Layout; }

// Takes the two offsets from the managed base class. Existing wrappers are not rewritten, so the
// offsets have to describe the class that those wrappers were made from.
bool UpdateManagedObjectLayout(MonoClass* objectClass) {
  if (objectClass == nullptr) return false;
  MonoClassField* instanceID = mono_class_get_field_from_name(objectClass, "instanceID");
  MonoClassField* nativeObject = mono_class_get_field_from_name(objectClass, "nativeObject");
  // Both fields are looked up before either offset is stored: if one is missing the former layout
  // stays whole, not half replaced.
  if (instanceID == nullptr || nativeObject == nullptr) return false;
  g_Layout.instanceIDOffset = static_cast<int>(mono_field_get_offset(instanceID));
  g_Layout.nativeObjectOffset = static_cast<int>(mono_field_get_offset(nativeObject));
  return true;
}

// The wrapper must not be null, since its memory is read directly. CompareBaseObjects makes sure
// of that by testing for dead wrappers first.
int GetWrapperInstanceID(MonoObject* wrapper) {
  int id = 0;
  std::memcpy(&id, FieldAddress(wrapper, g_Layout.instanceIDOffset), sizeof id);
  return id;
}

// Changes the pointer only. The instance id stays, and with a null pointer it is what
// WrapperToObjectThroughBridge uses to look the object up again.
void SetWrapperNativeObject(MonoObject* wrapper, Object* object) {
  std::memcpy(FieldAddress(wrapper, g_Layout.nativeObjectOffset), &object, sizeof object);
}

MonoObject* GetCachedScriptingObject(Object* object) {
  return GetNativeObjectBridge().GetCachedScriptingObject(object);
}

// Tries the cheapest source first: the wrapper kept on the engine object, then the bridge's cached
// one, and only then a new wrapper for the object's class id. Answers null for a null object and
// where no wrapper can be made.
MonoObject* GetMonoWrapper(Object* object) {
  if (object == nullptr) return nullptr;
  // The engine's objects keep an attached wrapper pinned (see the engine's bridge).
  if (IsEngineObjectBridgeInUse() && object->GetScriptHandle() != 0 &&
      object->GetCachedScriptingObject() != nullptr)
    return static_cast<MonoObject*>(object->GetCachedScriptingObject());
  if (MonoObject* cached = GetCachedScriptingObject(object)) return cached;
  const int classID = GetNativeObjectBridge().GetClassID(object);
  // A wrapper for this class id is never made here. Such an object yields the wrapper already
  // attached to it, or null.
  if (classID == kUtilitiesMonoBehaviourClassID) return nullptr;
  MonoObject* wrapper = NewManagedObjectForClassID(classID);
  if (wrapper == nullptr) return nullptr;
  // The result of the attach is returned, not the new wrapper, because another thread may have
  // attached one in the meantime.
  return AttachMonoWrapper(wrapper, object);
}

// Links a fresh wrapper to its object unless one is linked already. Callers must go on with the
// returned wrapper and drop their own if it differs, or one native object would have two managed
// identities.
MonoObject* AttachMonoWrapper(MonoObject* wrapper, Object* object) {
  NativeObjectBridge& bridge = GetNativeObjectBridge();
  bridge.LockObjectCreation();
  // The cache is read again under the lock. If two threads both found no wrapper and each made
  // one, the first to get here attaches its own and the second receives that one.
  MonoObject* attached = GetCachedScriptingObject(object);
  if (attached == nullptr) {
    SetWrapperFields(wrapper, bridge.GetInstanceID(object), object);
    bridge.SetCachedScriptingObject(object, wrapper);
    attached = wrapper;
  }
  bridge.UnlockObjectCreation();
  return attached;
}

// Clears the link on the bridge's side. The id and pointer inside the wrapper are not touched
// here; clearing the pointer takes a call of SetWrapperNativeObject.
void DetachMonoWrapper(Object* object) {
  GetNativeObjectBridge().SetCachedScriptingObject(object, nullptr);
}

// The threadSafe flag only chooses which lookup of the bridge is used. An id that finds no object
// gives null, because GetMonoWrapper passes null through.
MonoObject* InstanceIDToMonoWrapper(int instanceID, bool threadSafe) {
  if (instanceID == 0) return nullptr;
  NativeObjectBridge& bridge = GetNativeObjectBridge();
  return GetMonoWrapper(threadSafe ? bridge.DereferenceInstanceIDThreadSafe(instanceID)
                                   : bridge.DereferenceInstanceID(instanceID));
}

// Allocates from the class's vtable without running a constructor, so the fields start as zero
// until AttachMonoWrapper fills in the link. Null when there is no manager or the class id has no
// vtable.
MonoObject* NewManagedObjectForClassID(int classID) {
  MonoManager* manager = GetMonoManager();
  MonoVTable* vtable = manager != nullptr ? manager->GetVTableForClassID(classID) : nullptr;
  return vtable != nullptr ? mono_object_new_specific(vtable) : nullptr;
}

// The rest of ScriptingWrapperToObject: another bridge, a null wrapper, or a cleared pointer.
Object* scripting_utilities_detail::WrapperToObjectThroughBridge(MonoObject* wrapper, int classID) {
  if (wrapper == nullptr) return nullptr;
  NativeObjectBridge& bridge = GetNativeObjectBridge();
  // The cached pointer is checked like a looked-up object: a wrapper stored into a field of
  // another class must never reach a callback as that class.
  if (Object* native = GetWrapperNativeObject(wrapper))
    return bridge.IsDerivedFromClassID(native, classID) ? native : nullptr;
  // With no pointer in the wrapper the stored id is the remaining way to the object, and what it
  // finds has to pass the same class check.
  Object* object = bridge.DereferenceInstanceID(GetWrapperInstanceID(wrapper));
  if (object != nullptr && bridge.IsDerivedFromClassID(object, classID)) return object;
  return nullptr;
}

// Equality as scripts see it: a wrapper without a native object counts as null. Two dead ones are
// equal even if their ids differ, and a dead one never equals a live one.
bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs) {
  const bool lhsDead = ScriptingWrapperToObject(lhs, 0) == nullptr;
  const bool rhsDead = ScriptingWrapperToObject(rhs, 0) == nullptr;
  if (lhsDead || rhsDead) return lhsDead && rhsDead;
  // Both are alive here, so the ids decide and not the references: two different wrappers carrying
  // the id 12 are equal.
  return GetWrapperInstanceID(lhs) == GetWrapperInstanceID(rhs);
}

// Makes a managed object for a native record, with its constructor run. The pinned handle keeps it
// alive and in place until ReleaseBoundManagedObject frees it; 0 means that no object could be
// made.
ScriptingGCHandle CreateBoundManagedObject(void* record, MonoClass* klass) {
  MonoObject* object = NewBoundObject(record, klass, true);
  return object != nullptr ? mono_gchandle_new(object, /*pinned=*/1) : 0;
}

// Returns the object behind the handle, making it on first use. The caller owns the handle, which
// must start at 0 and stay with the same record, since an existing object is returned without
// comparing its record.
MonoObject* GetOrCreateMirrorObject(void* record, ScriptingGCHandle* handle, MonoClass* klass) {
  if (record == nullptr) return nullptr;
  if (*handle != 0) {
    if (MonoObject* existing = mono_gchandle_get_target(*handle)) return existing;
    // The handle no longer has a target, so it is freed and reset before a new one is stored over
    // it; otherwise the old handle would leak. If the allocation below fails, the handle stays 0
    // and the next call tries again.
    mono_gchandle_free(*handle);
    *handle = 0;
  }
  // No constructor runs for a mirror: apart from the record's address its fields start as zero.
  MonoObject* object = NewBoundObject(record, klass, false);
  if (object != nullptr) *handle = mono_gchandle_new(object, /*pinned=*/1);
  return object;
}

// Reads back what SetFirstField wrote, from the same offset. The object must not be null, because
// its class is taken first.
void* GetBoundRecord(MonoObject* object) {
  const int offset = FirstInstanceFieldOffset(mono_object_get_class(object));
  void* record = nullptr;
  if (offset >= 0) std::memcpy(&record, FieldAddress(object, offset), sizeof record);
  return record;
}

void SetBoundRecord(MonoObject* object, void* record) { SetFirstField(object, record); }

// Ends the binding. The handle is set to 0, so releasing it a second time does nothing.
void ReleaseBoundManagedObject(ScriptingGCHandle* handle) {
  if (*handle == 0) return;
  // The record's address is cleared while the handle still leads to the object. Scripts may keep
  // the object longer than the native record lives, and then find null in it and not an old
  // address.
  if (MonoObject* object = mono_gchandle_get_target(*handle)) SetFirstField(object, nullptr);
  mono_gchandle_free(*handle);
  *handle = 0;
}

// --- Strings and arrays -----------------------------------------------------------------------

std::string MonoStringToCpp(MonoString* text) {
  if (text == nullptr) return "";
  const int length = mono_string_length(text);
  const mono_unichar2* chars = mono_string_chars(text);
  // Short ASCII text is narrowed character by character, which avoids the runtime's conversion and
  // its temporary buffer. One character of 128 or more, or a length of 257, sends the text down
  // the UTF-8 path below.
  if (length <= 256 &&
      std::all_of(chars, chars + length, [](mono_unichar2 c) { return c < 128; })) {
    std::string result(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i) result[static_cast<size_t>(i)] = static_cast<char>(chars[i]);
    return result;
  }
  char* utf8 = mono_string_to_utf8(text);
  std::string result = utf8 != nullptr ? utf8 : "";
  // The runtime allocated the UTF-8 buffer and it belongs to this function, so it is freed once
  // the copy is made.
  mono_free(utf8);
  return result;
}

MonoString* MonoStringNew(const char* text) {
  // The runtime dereferences a null text, and answers invalid UTF-8 with null.
  MonoString* result = mono_string_new_wrapper(text != nullptr ? text : "");
  // Bytes that are not valid UTF-8 thus give an empty managed string, and callers need not handle
  // null for them.
  return result != nullptr ? result : mono_string_new(mono_domain_get(), "");
}

MonoString* MonoStringNewFromCpp(const std::string& text) {
  // The text ends at its first NUL, as for a C string. Plain ASCII is widened here: the
  // runtime's UTF-8 path measures, converts into a buffer of its own and copies again, which
  // is most of what a short string costs.
  const size_t length = std::strlen(text.c_str());
  if (length <= 256) {
    bool ascii = true;
    // The cast matters where char is signed: the byte 0xC3 would be negative there and would pass
    // the comparison as if it were ASCII.
    for (size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
      MonoString* result = mono_string_new_size(mono_domain_get(), static_cast<int32_t>(length));
      // A failed allocation is not treated as an error here; the text goes on to MonoStringNew
      // like one that is not ASCII.
      if (result != nullptr) {
        mono_unichar2* chars = mono_string_chars(result);
        // Managed strings are immutable once shared. Writing into this one is allowed because no
        // managed code has seen it yet.
        for (size_t i = 0; i < length; ++i) chars[i] = static_cast<mono_unichar2>(text[i]);
        return result;
      }
    }
  }
  return MonoStringNew(text.c_str());
}

// The array must not be null; GetMonoArrayLengthOrZero is the form for an array that may be.
int GetMonoArrayLength(MonoArray* array) { return static_cast<int>(mono_array_length(array)); }

int GetMonoArrayLengthOrZero(MonoArray* array) {
  return array != nullptr ? GetMonoArrayLength(array) : 0;
}

// Makes a managed array of rank two, not an array of arrays. Lengths 2 and 3 give six elements
// with the indices 0 to 1 and 0 to 2; the null passed for the lower bounds makes both dimensions
// start at 0. Neither length may be negative, since the cast would turn it into a huge unsigned
// one.
MonoArray* NewMonoArray2D(MonoClass* elementClass, int length0, int length1) {
  uintptr_t lengths[2] = {static_cast<uintptr_t>(length0), static_cast<uintptr_t>(length1)};
  return mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, 2), lengths,
                             nullptr);
}

MonoArray* NewMonoArrayOfObjects(MonoClass* elementClass, const std::vector<MonoObject*>& items) {
  MonoArray* array = mono_array_new(mono_domain_get(), elementClass, items.size());
  // mono_array_setref stores through the collector's write barrier, which a plain assignment into
  // a managed array would miss.
  for (size_t i = 0; i < items.size(); ++i) mono_array_setref(array, i, items[i]);
  return array;
}

MonoArray* NewMonoArrayOfWrappers(MonoClass* elementClass, const std::vector<Object*>& objects) {
  return NewMonoArrayOfWrappers(elementClass, objects.data(), objects.size());
}

// Result element i belongs to objects[i], and a null object leaves a null element, so the length
// always equals count.
MonoArray* NewMonoArrayOfWrappers(MonoClass* elementClass, Object* const* objects, size_t count) {
  MonoArray* array = mono_array_new(mono_domain_get(), elementClass, count);
  // The engine's objects keep an attached wrapper pinned, so while every one of them has a
  // wrapper nothing is allocated and nothing moves: the wrappers are gathered on the stack and
  // stored with one barrier for the whole range, where a store each is a runtime call. The
  // objects of a scene query lie far apart, so the next ones are fetched ahead.
  constexpr size_t kChunk = 256;
  // How many objects ahead of the current one are prefetched.
  constexpr size_t kAhead = 8;
  MonoObject* gathered[kChunk];
  size_t done = 0;
  if (IsEngineObjectBridgeInUse()) {
    while (done < count) {
      // Each round handles at most one chunk: 600 objects are stored as 0 to 255, 256 to 511 and
      // 512 to 599.
      const size_t end = std::min(count, done + kChunk);
      size_t i = done;
      for (; i < end; ++i) {
        if (i + kAhead < count && objects[i + kAhead] != nullptr)
          __builtin_prefetch(objects[i + kAhead]);
        Object* object = objects[i];
        if (object == nullptr) {
          gathered[i - done] = nullptr;
          continue;
        }
        // Stops at the first object that has no wrapper. Those gathered before it are still stored
        // below: if object 300 of 600 has none, the second round stores 256 to 299 and the last
        // loop takes 300 to 599.
        if (object->GetScriptHandle() == 0 || object->GetCachedScriptingObject() == nullptr) break;
        gathered[i - done] = static_cast<MonoObject*>(object->GetCachedScriptingObject());
      }
      // Nothing was gathered if the first object of a chunk had no wrapper, and then there is no
      // range to copy.
      if (i > done)
        mono_gc_wbarrier_arrayref_copy(mono_array_addr(array, MonoObject*, done), gathered,
                                       static_cast<int>(i - done));
      done = i;
      if (i < end) break;  // an object without its wrapper yet: the rest one by one
    }
  }
  // GetMonoWrapper may allocate here, so each wrapper goes straight into the array and is not held
  // in the stack buffer. With another bridge in use done is still 0 and this loop does all the
  // work.
  for (size_t i = done; i < count; ++i) mono_array_setref(array, i, GetMonoWrapper(objects[i]));
  return array;
}

// The address is the start of the data plus index times elementSize. The size must be that of the
// array's own elements and the index must lie within its length; neither is checked here.
void* GetMonoArrayElementAddress(MonoArray* array, int elementSize, int index) {
  return mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(index));
}

// --- Classes and methods ----------------------------------------------------------------------

MonoClass* GetCorlibClass(const char* nameSpace, const char* name) {
  return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// Looks through the loaded assemblies in the runtime's order and returns the first class of that
// name, or null. The callback is a C function pointer and cannot capture, so the names and the
// result travel in the Search structure.
MonoClass* FindClassInAllAssemblies(const char* nameSpace, const char* name) {
  struct Search {
    const char* nameSpace;
    const char* name;
    MonoClass* found;
  } search = {nameSpace, name, nullptr};
  mono_assembly_foreach(
      [](void* assembly, void* user) {
        Search* s = static_cast<Search*>(user);
        // The iteration cannot be ended early, so once a class is found the remaining assemblies
        // are passed over and the first match stands.
        if (s->found != nullptr) return;
        MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
        if (image != nullptr) s->found = mono_class_from_name(image, s->nameSpace, s->name);
      },
      &search);
  return search.found;
}

namespace {
// Starts at 1 while a cache starts with generation 0, so the first comparison differs and a new
// cache begins by clearing itself.
std::atomic<unsigned> g_ScriptClassAnswersGeneration{1};
}

// A cache stores this number with its answers and drops them when the number has changed, as
// CallStringMethodThroughThunk does with its thunks.
unsigned ScriptClassAnswersGeneration() {
  return g_ScriptClassAnswersGeneration.load(std::memory_order_acquire);
}

// Only the counter is raised. The caches of other threads cannot be reached from here, so each one
// empties itself at its next use.
void ForgetScriptClassAnswers() {
  g_ScriptClassAnswersGeneration.fetch_add(1, std::memory_order_acq_rel);
}

MonoClass* GetClassFromTypeObject(MonoReflectionType* type) {
  if (type == nullptr) return nullptr;
  return mono_class_from_mono_type(mono_reflection_type_get_type(type));
}

MonoClass* GetParentClass(MonoClass* klass) { return mono_class_get_parent(klass); }

std::string GetMonoClassName(MonoClass* klass) { return mono_class_get_name(klass); }

std::string GetMonoClassNamespace(MonoClass* klass) { return mono_class_get_namespace(klass); }

std::string GetMonoMethodName(MonoMethod* method) { return mono_method_get_name(method); }

// A value type is returned as its own class, not as that of a box. A signature without a return
// type gives null.
MonoClass* GetMethodReturnClass(MonoMethod* method) {
  MonoType* type = mono_signature_get_return_type(mono_method_signature(method));
  return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass) {
  // The runtime returns null for a method without attributes. Otherwise the information belongs to
  // the caller and is freed below before the answer is returned.
  MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
  if (attributes == nullptr) return false;
  const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
  mono_custom_attrs_free(attributes);
  return has;
}

// True for a class of the assembly at index 0 that is neither MonoBehaviour nor derived from it.
// While the MonoBehaviour class is not known, every class of that assembly counts.
bool IsEngineNativeWrapperClass(MonoClass* klass) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr || klass == nullptr) return false;
  MonoImage* engine = manager->GetAssemblyImage(0);
  if (engine == nullptr || mono_class_get_image(klass) != engine) return false;
  MonoClass* behaviour = manager->GetCommonClasses().monoBehaviour;
  return behaviour == nullptr ||
         (klass != behaviour && mono_class_is_subclass_of(klass, behaviour, 0) == 0);
}

// Finds the array that backs a List. It may be longer than the list itself, so it has to be read
// together with the field from GetListSizeField.
MonoClassField* GetListSecondField(int typeCode, MonoType* type) {
  MonoClass* klass = nullptr;
  if (!IsListOfT(typeCode, type, &klass)) return nullptr;
  return mono_class_get_field_from_name(klass, "_items");
}

// Finds the count of elements in use: a list of three elements may sit in an array of four, and
// only the first three belong to it.
MonoClassField* GetListSizeField(int typeCode, MonoType* type) {
  MonoClass* klass = nullptr;
  if (!IsListOfT(typeCode, type, &klass)) return nullptr;
  return mono_class_get_field_from_name(klass, "_size");
}

// The pointer is called like a C function that takes the instance, if there is one, then the
// arguments, and last a MonoException** that receives what the method threw.
void* GetFastCallEntry(MonoMethod* method) {
  return method != nullptr ? mono_method_get_unmanaged_thunk(method) : nullptr;
}

// Null and boxes of another type give false, so a boxed integer 1 does not count as true. The
// class check comes first because unboxing does not convert.
bool GetBoxedBool(MonoObject* object) {
  if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class()) return false;
  return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}

// --- Calls ------------------------------------------------------------------------------------

MonoObject* InvokeMonoMethod(MonoMethod* method, void** arguments, MonoException** exception) {
  // The null instance in the call below means that this path is for static methods; instance
  // methods go through CallMethodWithArgument.
  MonoObject* thrown = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
  // Written after success too, so a caller that passes the pointer finds null when nothing was
  // thrown. The exception is also logged here, and a caller that logged it again would report it
  // twice.
  if (exception != nullptr) *exception = reinterpret_cast<MonoException*>(thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown));
    return nullptr;
  }
  return result;
}

// Null is the answer both for a method that returns nothing and for one that threw; a caller that
// must tell them apart uses InvokeMonoMethod with an exception pointer.
MonoObject* InvokeStaticMonoMethod(MonoMethod* method, void** arguments) {
  return InvokeMonoMethod(method, arguments, nullptr);
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception) {
  MonoManager* manager = GetMonoManager();
  MonoMethod* method =
      manager != nullptr ? manager->FindMethodInEngineNamespaces(className, methodName) : nullptr;
  // The exception pointer is not written when the lookup fails, so a caller that reads it must
  // have initialised it.
  if (method == nullptr) {
    LogUtilitiesScriptError(
        Format("Couldn't call method %s because the method %s couldn't be found.", methodName,
               methodName),
        nullptr);
    return nullptr;
  }
  return InvokeMonoMethod(method, arguments, exception);
}

MonoObject* CallStaticMethodInClass(MonoClass* klass, const char* methodName, void** arguments,
                                    MonoException** exception) {
  // A parameter count of -1 accepts a method of any count, so the name should not be overloaded
  // and the arguments have to fit the method that is found.
  MonoMethod* method = mono_class_get_method_from_name(klass, methodName, -1);
  if (method == nullptr) {
    LogUtilitiesScriptError(Format("Couldn't call method %s in class %s because it wasn't found.",
                                   methodName, mono_class_get_name(klass)),
                            nullptr);
    return nullptr;
  }
  return InvokeMonoMethod(method, arguments, exception);
}

namespace {

// Storage for an argument the coercion converted.
union ConvertedValue {
  int32_t i;
  float f;
  double d;
};

// The pointer mono_runtime_invoke receives for the single parameter, or null when the
// argument does not match.
void* CoerceArgument(MonoType* parameter, MonoObject* argument, ConvertedValue* converted) {
  const int parameterCode = mono_type_get_type(parameter);
  MonoClass* argumentClass = mono_object_get_class(argument);
  const int argumentCode = mono_type_get_type(mono_class_get_type(argumentClass));
  MonoClass* parameterClass = mono_class_from_mono_type(parameter);
  // Element type codes as the runtime numbers them. The range from kBool to kDouble covers the
  // primitives, including the integer widths that are not named here.
  enum {
    kBool = 2,
    kInt32 = 8,
    kFloat = 12,
    kDouble = 13,
    kString = 14,
    kValueType = 17,
    kClass = 18,
    kObject = 28
  };
  if (parameterCode >= kBool && parameterCode <= kDouble) {
    // The same type needs no conversion: the runtime gets the address of the value inside the box,
    // which stays valid as long as the argument does.
    if (argumentCode == parameterCode) return mono_object_unbox(argument);
    void* value = mono_object_unbox(argument);
    // Conversions are made only among int32, float and double. A cast to int drops the fraction,
    // so 2.9 becomes 2 and -2.9 becomes -2. Other pairs, such as a bool for an int32, answer null
    // and are left to the class library's binder.
    if (parameterCode == kInt32 && argumentCode == kFloat) {
      converted->i = static_cast<int32_t>(*static_cast<float*>(value));
    } else if (parameterCode == kInt32 && argumentCode == kDouble) {
      converted->i = static_cast<int32_t>(*static_cast<double*>(value));
    } else if (parameterCode == kFloat && argumentCode == kInt32) {
      converted->f = static_cast<float>(*static_cast<int32_t*>(value));
    } else if (parameterCode == kFloat && argumentCode == kDouble) {
      converted->f = static_cast<float>(*static_cast<double*>(value));
    } else if (parameterCode == kDouble && argumentCode == kInt32) {
      converted->d = static_cast<double>(*static_cast<int32_t*>(value));
    } else if (parameterCode == kDouble && argumentCode == kFloat) {
      converted->d = static_cast<double>(*static_cast<float*>(value));
    } else {
      return nullptr;
    }
    return converted;
  }
  switch (parameterCode) {
    case kValueType:
      // A struct or enum has to be of exactly the parameter's class, because the called method
      // reads the raw bytes behind the pointer.
      return argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    case kClass:
      // A reference argument is passed as the object itself, not as a pointer to it, and a derived
      // class fits a parameter of its base.
      if (argumentClass == parameterClass ||
          mono_class_is_subclass_of(argumentClass, parameterClass, 0) != 0) {
        return argument;
      }
      return nullptr;
    case kString:
      return argumentClass == mono_get_string_class() ? argument : nullptr;
    case kObject:
      // An object parameter takes the argument as it stands, so a value stays boxed.
      return argument;
    default:
      // Other kinds, such as arrays and generic instances, are not judged here. Null sends them to
      // the binder in CallMethodWithArgument.
      return nullptr;
  }
}

// Chooses the object a logged exception points to: the given context if there is one, otherwise
// the instance. The class test is needed because the id is read at a fixed offset, which in an
// object of another class would hold unrelated bytes.
int InstanceContextID(MonoObject* instance, Object* context) {
  if (context != nullptr) return ContextInstanceID(context);
  MonoManager* manager = GetMonoManager();
  MonoClass* objectClass = manager != nullptr ? manager->GetCommonClasses().object : nullptr;
  if (instance != nullptr && objectClass != nullptr &&
      mono_object_isinst(instance, objectClass) != nullptr) {
    return GetWrapperInstanceID(instance);
  }
  return 0;
}

}  // namespace

namespace {

// A call of an instance method taking one string, straight through the method's unmanaged thunk:
// a message with a text (the plug-ins' answers) is the common case, and mono_runtime_invoke's
// boxing-ready path costs several times the call. Only methods that are not virtual (a thunk
// calls an override of the instance's class, where the method given must run) and return
// nothing or a reference (a value returned would not be boxed) are called so; for others it
// answers false and calls nothing. The thunks are kept per method and thread until the
// assemblies are reloaded.
bool CallStringMethodThroughThunk(MonoMethodSignature* signature, MonoMethod* method,
                                  MonoObject* instance, MonoObject* argument, MonoObject** result,
                                  MonoObject** thrown) {
  if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_VIRTUAL) != 0) return false;
  MonoType* returned = mono_signature_get_return_type(signature);
  const bool returnsNothing = mono_type_get_type(returned) == MONO_TYPE_VOID;
  if (!returnsNothing && mono_type_is_reference(returned) == 0) return false;
  thread_local std::unordered_map<MonoMethod*, void*> thunks;
  thread_local unsigned thunksGeneration = 0;
  const unsigned generation = ScriptClassAnswersGeneration();
  // The map is keyed by the method's address, and after a reload an address may belong to another
  // method. It is emptied before the lookup, so that an old thunk is never found for a new method.
  if (thunksGeneration != generation) {
    thunks.clear();
    thunksGeneration = generation;
  }
  // The reference creates an empty entry for a method not met before. If no thunk can be had the
  // entry stays null, and the next call asks the runtime again.
  void*& thunk = thunks[method];
  if (thunk == nullptr) thunk = mono_method_get_unmanaged_thunk(method);
  if (thunk == nullptr) return false;
  // A thunk does not let an exception pass into native code; it stores it through the last
  // parameter, which must be null before the call.
  MonoException* exception = nullptr;
  if (returnsNothing) {
    using Call = void (*)(MonoObject*, MonoObject*, MonoException**);
    reinterpret_cast<Call>(thunk)(instance, argument, &exception);
    *result = nullptr;
  } else {
    using Call = MonoObject* (*)(MonoObject*, MonoObject*, MonoException**);
    *result = reinterpret_cast<Call>(thunk)(instance, argument, &exception);
  }
  *thrown = reinterpret_cast<MonoObject*>(exception);
  // True means that the method was called, even if it threw. The caller must then look at thrown
  // and not call the method a second time.
  return true;
}

}  // namespace

// Calls a method with at most one argument. An argument is matched in three steps: the string
// thunk, then the conversions of CoerceArgument, then the class library's binder. The result is
// null for a method that returns nothing as well as for a failure, and failures of the call are
// logged against the context.
MonoObject* CallMethodWithArgument(MonoClass* klass, MonoObject* instance, MonoMethod* method,
                                   MonoObject* argument, Object* context) {
  if (method == nullptr) {
    LogUtilitiesScriptError("Failed to call function because it was null", context);
    return nullptr;
  }
  MonoMethodSignature* signature = mono_method_signature(method);
  const bool isInstance = mono_signature_is_instance(signature) != 0;
  if (isInstance) {
    if (instance == nullptr) {
      LogUtilitiesScriptError(Format("Failed to call function %s because the instance was null",
                                     mono_method_get_name(method)),
                              context);
      return nullptr;
    }
    // For an instance method the class passed in is ignored, and may be null; the instance's own
    // class is used in the error text. Only a static method needs klass.
    klass = mono_object_get_class(instance);
  } else if (klass == nullptr) {
    LogUtilitiesScriptError(Format("Failed to call function %s because the class was null",
                                   mono_method_get_name(method)),
                            context);
    return nullptr;
  }

  const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
  MonoObject* thrown = nullptr;
  MonoObject* result = nullptr;
  // A method without parameters is called even when an argument was given, and the argument is
  // dropped.
  if (parameterCount == 0) {
    result = mono_runtime_invoke(method, isInstance ? instance : nullptr, nullptr, &thrown);
  } else if (parameterCount == 1 && argument != nullptr) {
    void* iterator = nullptr;
    MonoType* parameter = mono_signature_get_params(signature, &iterator);
    // The runtime may be given a pointer into this variable, so it has to live until the call
    // below has returned.
    ConvertedValue converted;
    if (isInstance && mono_type_get_type(parameter) == MONO_TYPE_STRING &&
        mono_object_get_class(argument) == mono_get_string_class() &&
        CallStringMethodThroughThunk(signature, method, instance, argument, &result, &thrown)) {
      // Called.
    } else if (void* value = CoerceArgument(parameter, argument, &converted)) {
      void* arguments[] = {value};
      result = mono_runtime_invoke(method, isInstance ? instance : nullptr, arguments, &thrown);
    } else {
      // No coercion of ours fits: the class library's binder applies its own conversions.
      MonoManager* manager = GetMonoManager();
      const CommonScriptingClasses* common =
          manager != nullptr ? &manager->GetCommonClasses() : nullptr;
      MonoMethod* invoke = common == nullptr ? nullptr
                           : isInstance      ? common->invokeMember
                                             : common->invokeStatic;
      if (invoke == nullptr) return nullptr;
      MonoString* name = MonoStringNew(mono_method_get_name(method));
      // The helper for instance methods receives the object, the one for static methods receives
      // the class's System.Type. Both are static themselves, hence the null instance in the
      // invoke.
      void* target = isInstance ? static_cast<void*>(instance)
                                : static_cast<void*>(mono_type_get_object(
                                      mono_domain_get(), mono_class_get_type(klass)));
      void* arguments[] = {target, name, argument};
      result = mono_runtime_invoke(invoke, nullptr, arguments, &thrown);
    }
  } else {
    // Reached with two or more parameters, or with one parameter and a null argument. In the
    // second case the text says that the function was called with no parameters but requires 1.
    std::string message = Format("Failed to call function %s of class %s\n",
                                 mono_method_get_name(method), mono_class_get_name(klass));
    if (argument == nullptr) {
      message += Format("Calling function %s with no parameters but the function requires %d.",
                        mono_method_get_name(method), parameterCount);
    } else {
      message += Format("Calling function %s with 1 parameter but the function requires %d.",
                        mono_method_get_name(method), parameterCount);
    }
    LogUtilitiesScriptError(message, context);
    return nullptr;
  }
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown),
                     InstanceContextID(instance, context));
    return nullptr;
  }
  return result;
}

// Finds an instance method by name and calls it. The search begins at the object's own class and
// moves to its parents, so a method of a derived class hides one of the same name further up.
// Parameters are not compared, so among overloads the first one listed is taken.
MonoObject* CallMethodOnObjectByName(MonoObject* instance, const char* methodName,
                                     MonoObject* argument, Object* context) {
  if (instance == nullptr) {
    LogUtilitiesScriptError(
        Format("Failed to call function %s because the instance was null", methodName), context);
    return nullptr;
  }
  MonoClass* klass = mono_object_get_class(instance);
  MonoMethod* method = nullptr;
  for (MonoClass* current = klass; current != nullptr && method == nullptr;
       current = mono_class_get_parent(current)) {
    void* iterator = nullptr;
    while (MonoMethod* candidate = mono_class_get_methods(current, &iterator)) {
      if (std::strcmp(mono_method_get_name(candidate), methodName) == 0 &&
          mono_signature_is_instance(mono_method_signature(candidate))) {
        method = candidate;
        break;
      }
    }
  }
  // The method is null when no class in the chain has the name; the callee logs that and returns
  // null.
  return CallMethodWithArgument(klass, instance, method, argument, context);
}

// Runs the constructor without parameters on an object that is already allocated. Only the
// object's own class is searched, since constructors are not inherited. If there is none, nothing
// runs and the exception pointer holds null.
void RunDefaultConstructor(MonoObject* object, MonoException** exception) {
  if (exception != nullptr) *exception = nullptr;
  void* iterator = nullptr;
  while (MonoMethod* method = mono_class_get_methods(mono_object_get_class(object), &iterator)) {
    // Constructors carry the name .ctor in metadata. The static constructor is called .cctor and
    // is not matched.
    if (std::strcmp(mono_method_get_name(method), ".ctor") != 0) continue;
    if (mono_signature_get_param_count(mono_method_signature(method)) != 0) continue;
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(method, object, nullptr, &thrown);
    if (exception != nullptr) *exception = reinterpret_cast<MonoException*>(thrown);
    return;
  }
}

// For callers that have no use for the exception themselves: it is logged without a context object
// and execution goes on.
void RunDefaultConstructorLogged(MonoObject* object) {
  MonoException* exception = nullptr;
  RunDefaultConstructor(object, &exception);
  if (exception != nullptr) LogMonoException(exception);
}

// --- Raising managed exceptions -----------------------------------------------------------------

void RaiseManagedException(MonoException* exception) { RaiseManaged(exception); }

// Takes no format, and the exception carries an empty message.
void RaiseNullException() {
  RaiseManaged(
      mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}

// A macro and not a function because va_start has to run in the variadic function itself. It
// expects that function's last named parameter to be called format, and control does not pass
// beyond it.
#define KORVA_RAISE_FROM(image, nameSpace, className) \
  va_list arguments;                                  \
  va_start(arguments, format);                        \
  RaiseFromImage(image, nameSpace, className, format, arguments)

void RaiseNullExceptionWithMessage(const char* format, ...) {
  KORVA_RAISE_FROM(mono_get_corlib(), "System", "NullReferenceException");
}

// The class is looked up in the core library only. A name that is not found there is raised as
// System.Exception with the same message.
void RaiseMonoException(const char* nameSpace, const char* className, const char* format, ...) {
  KORVA_RAISE_FROM(mono_get_corlib(), nameSpace, className);
}

void RaiseSecurityException(const char* format, ...) {
  KORVA_RAISE_FROM(mono_get_corlib(), "System.Security", "SecurityException");
}

void RaiseSystemException(const char* className, const char* format, ...) {
  KORVA_RAISE_FROM(mono_get_corlib(), "System", className);
}

void RaiseOutOfRangeException(const char* format, ...) {
  KORVA_RAISE_FROM(mono_get_corlib(), "System", "IndexOutOfRangeException");
}

void RaiseKorvaException(const char* format, ...) {
  MonoManager* manager = GetMonoManager();
  // Without a manager the image is null, and RaiseFromImage then falls back to System.Exception.
  KORVA_RAISE_FROM(manager != nullptr ? manager->GetAssemblyImage(0) : nullptr, "KorvaEngine",
                   "KorvaException");
}

#undef KORVA_RAISE_FROM

// --- Logging ----------------------------------------------------------------------------------

std::string PostprocessStackTrace(const char* rawTrace) {
  MonoManager* manager = GetMonoManager();
  MonoMethod* postprocess =
      manager != nullptr ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
  // Without the helper the processed trace is empty, and LogMonoException then reports no file and
  // the line -1.
  if (postprocess == nullptr) return "";
  MonoBoolean strip = 1;
  // The flag is a value type and goes by address, while the string is a reference and goes as the
  // object itself.
  void* arguments[] = {MonoStringNew(rawTrace), &strip};
  MonoObject* thrown = nullptr;
  MonoObject* result = mono_runtime_invoke(postprocess, nullptr, arguments, &thrown);
  if (thrown != nullptr) {
    // Printed plainly and not sent to LogMonoException, which calls this function and could fail
    // again in the same way without end.
    PrintConsole("Failed to postprocess stacktrace\n");
    return "";
  }
  return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

void ExtractFileAndLine(const std::string& processedTrace, const std::string& baseFolder,
                        std::string* file, int* line) {
  *file = "";
  *line = -1;
  // The first entry of the trace is the preferred position. Only if it is an absolute path outside
  // the base folder does the search go on to the first relative path. With the base /proj, entries
  // (at /lib/a.cs:10) and (at Assets/b.cs:7) give Assets/b.cs and 7; without a relative entry the
  // first one stands.
  bool first = true;
  size_t position = 0;
  while ((position = processedTrace.find("(at ", position)) != std::string::npos) {
    const size_t start = position + 4;
    const size_t colon = processedTrace.find(':', start);
    if (colon == std::string::npos) break;
    std::string entryFile = processedTrace.substr(start, colon - start);
    std::replace(entryFile.begin(), entryFile.end(), '\\', '/');
    // atoi stops at the closing bracket, so the text 10) gives 10.
    const int entryLine = std::atoi(processedTrace.c_str() + colon + 1);
    const bool absolute = !entryFile.empty() && entryFile[0] == '/';
    if (first) {
      *file = entryFile;
      *line = entryLine;
      first = false;
      // An empty base folder matches every path, so the first entry is then always taken.
      // LogMonoException passes an empty one when there is no manager.
      const bool outsideBase = absolute && entryFile.compare(0, baseFolder.size(), baseFolder) != 0;
      if (!outsideBase) return;
    } else if (!absolute) {
      *file = entryFile;
      *line = entryLine;
      return;
    }
    // The search resumes behind this entry; without the step the same one would be found again and
    // the loop would not end.
    position = colon;
  }
}

// Turns an exception into one log entry: the helper supplies message and raw trace, the trace is
// processed, and the source position is taken from the result. A null exception is ignored.
void LogMonoException(MonoException* exception, int contextInstanceID, const char* prefix) {
  if (exception == nullptr) return;
  MonoManager* manager = GetMonoManager();
  MonoMethod* extract =
      manager != nullptr ? manager->GetCommonClasses().extractStringFromException : nullptr;
  std::string message;
  std::string rawTrace;
  if (extract != nullptr) {
    // Filled in by the helper through its out parameters, which is why the addresses of these two
    // are passed, while the exception is passed as the object itself.
    MonoString* managedMessage = nullptr;
    MonoString* managedTrace = nullptr;
    void* arguments[] = {exception, &managedMessage, &managedTrace};
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(extract, nullptr, arguments, &thrown);
    // The helper failed, so the second exception is named by its class only. Passing it to this
    // function would run the same helper on it again.
    if (thrown != nullptr) {
      const std::string text =
          "Couldn't extract exception string from exception (another exception of class '" +
          GetMonoClassName(mono_object_get_class(thrown)) +
          "' was thrown while processing the stack trace)";
      LogAt(kLogModeError, text, LogSite{kUtilitiesFile, 0}, contextInstanceID);
      return;
    }
    message = MonoStringToCpp(managedMessage);
    rawTrace = MonoStringToCpp(managedTrace);
  } else {
    // Without the engine's stack trace helper the exception is still named.
    message = GetMonoClassName(mono_object_get_class(reinterpret_cast<MonoObject*>(exception)));
  }
  if (prefix != nullptr && prefix[0] != '\0') message = prefix + message;

  std::string processedTrace;
  std::string file;
  int line = -1;
  // An exception without a trace skips this step and is logged with an empty file and the line -1.
  if (!rawTrace.empty()) {
    processedTrace = PostprocessStackTrace(rawTrace.c_str());
    ExtractFileAndLine(processedTrace, manager != nullptr ? manager->GetBaseFolder() : "", &file,
                       &line);
  }
  PrintLogMessage(message.c_str(), processedTrace.c_str(), rawTrace.c_str(), 0, file.c_str(), line,
                  kLogModeScriptException, contextInstanceID, 0);
}

// --- Threads ----------------------------------------------------------------------------------

MonoThread* AttachCurrentThreadToMono(MonoDomain* domain) {
  // Attaches may be nested: each one needs its own call of DetachCurrentThreadFromMono. Null is
  // returned when the thread is not in the table and no slot is free, and then there is nothing to
  // detach.
  MutexLock lock(g_AttachMutex);
  const pthread_t self = Thread::GetCurrentThreadID();
  for (AttachedThread& entry : g_AttachedThreads) {
    if (entry.used && pthread_equal(entry.thread, self)) {
      ++entry.count;
      return mono_thread_current();
    }
  }
  // A free slot is sought only after the whole table was searched for this thread. A slot in front
  // of its own may have been freed meanwhile, and taking that one would list the thread twice with
  // separate counts.
  for (AttachedThread& entry : g_AttachedThreads) {
    if (!entry.used) {
      entry.used = true;
      entry.thread = self;
      entry.count = 1;
      return mono_thread_attach(domain);
    }
  }
  return nullptr;
}

// Undoes one attach of the calling thread. After two attaches the first call only lowers the count
// to 1, and the second detaches the thread from the runtime. False means that the thread is not in
// the table.
bool DetachCurrentThreadFromMono() {
  MutexLock lock(g_AttachMutex);
  const pthread_t self = Thread::GetCurrentThreadID();
  for (AttachedThread& entry : g_AttachedThreads) {
    if (!entry.used || !pthread_equal(entry.thread, self)) continue;
    if (--entry.count == 0) {
      // The thread object is the calling thread's own; native memory keeps no reference to it.
      mono_thread_detach(mono_thread_current());
      // The slot becomes free for another thread only with the last detach.
      entry.used = false;
    }
    return true;
  }
  return false;
}
