// The small services every native callback and every engine caller of scripts uses to talk to
// managed code: wrappers of engine objects, strings and arrays, class and method queries, calls
// with exception capture and argument coercion, raising managed exceptions, logging managed
// exceptions with file and line, and attaching foreign threads.
//
// Managed references returned here live on the caller's stack, where the collector sees them;
// native memory that must keep one holds a GC handle instead.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "baseclasses/Object.h"
#include "script/MonoTypes.h"
#include "script/NativeObjectBridge.h"

// --- Wrappers ---------------------------------------------------------------------------------

// Byte offsets of KorvaEngine.Object's two fields behind the runtime's object header, read from
// the loaded engine assembly (16 and 24 on x86_64).
struct ManagedObjectLayout {
  int instanceIDOffset;
  int nativeObjectOffset;
};
const ManagedObjectLayout& GetManagedObjectLayout();
// Reads the layout from KorvaEngine.Object; false when the class is missing.
bool UpdateManagedObjectLayout(MonoClass* objectClass);

namespace scripting_utilities_detail {
extern ManagedObjectLayout g_Layout;
Object* WrapperToObjectThroughBridge(MonoObject* wrapper, int classID);
}  // namespace scripting_utilities_detail

int GetWrapperInstanceID(MonoObject* wrapper);
// Inline: every internal call reads it through ScriptingWrapperToObject.
inline Object* GetWrapperNativeObject(MonoObject* wrapper) {
  Object* native = nullptr;
  std::memcpy(
      &native,
      reinterpret_cast<char*>(wrapper) + scripting_utilities_detail::g_Layout.nativeObjectOffset,
      sizeof native);
  return native;
}
void SetWrapperNativeObject(MonoObject* wrapper, Object* object);

// The managed wrapper of a native object: null for null; the attached one; otherwise a new
// object of the class mapped to the object's class id, attached (none for script behaviours,
// class id 114, and for class ids without a managed class).
MonoObject* GetMonoWrapper(Object* object);
// Attaches a fresh managed object to a native object under the object lock; when another
// caller attached one first, that one is returned instead.
MonoObject* AttachMonoWrapper(MonoObject* wrapper, Object* object);
// The native object's destructor calls this: the wrapper's native pointer becomes null (its
// instance id stays) and the handle is freed.
void DetachMonoWrapper(Object* object);
// The managed object the native object's handle keeps alive, or null.
MonoObject* GetCachedScriptingObject(Object* object);
// threadSafe: callable from the loading thread (locked lookup, thread-safe load).
MonoObject* InstanceIDToMonoWrapper(int instanceID, bool threadSafe = false);
// A new object of the managed class mapped to the class id, without running a constructor.
MonoObject* NewManagedObjectForClassID(int classID);

// The native object of a wrapper: the cached pointer, else the object of its instance id; null
// unless that object's class is classID or derives from it. Every internal call resolves its
// arguments here, so a live engine object's wrapper is answered inline.
inline Object* ScriptingWrapperToObject(MonoObject* wrapper, int classID) {
  if (wrapper != nullptr && IsEngineObjectBridgeInUse()) {
    if (Object* native = GetWrapperNativeObject(wrapper))
      return Object::IsDerivedFromClassID(*native, classID) ? native : nullptr;
  }
  return scripting_utilities_detail::WrapperToObjectThroughBridge(wrapper, classID);
}
// Equality of engine objects: a side is dead when null or resolving to no native object; dead
// sides are equal only to dead sides, live ones by instance id.
bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);

// Bound managed objects: the object's first field holds the native record's address, and the
// record keeps the object alive through a pinned handle.
ScriptingGCHandle CreateBoundManagedObject(void* record, MonoClass* klass);
// The object of *handle when it still exists; else a new bound object whose handle replaces
// the stale one. A null record gives null.
MonoObject* GetOrCreateMirrorObject(void* record, ScriptingGCHandle* handle, MonoClass* klass);
void ReleaseBoundManagedObject(ScriptingGCHandle* handle);
// The native record's address in a bound object's first field, and setting it.
void* GetBoundRecord(MonoObject* object);
void SetBoundRecord(MonoObject* object, void* record);

// --- Strings and arrays -----------------------------------------------------------------------

std::string MonoStringToCpp(MonoString* text);  // null gives ""
// A new managed string in the current domain; text the runtime refuses (null, invalid UTF-8)
// gives an empty string, never null.
MonoString* MonoStringNew(const char* text);
MonoString* MonoStringNewFromCpp(const std::string& text);

int GetMonoArrayLength(MonoArray* array);  // array must not be null
int GetMonoArrayLengthOrZero(MonoArray* array);
MonoArray* NewMonoArray2D(MonoClass* elementClass, int length0, int length1);
MonoArray* NewMonoArrayOfObjects(MonoClass* elementClass, const std::vector<MonoObject*>& items);
MonoArray* NewMonoArrayOfWrappers(MonoClass* elementClass, const std::vector<Object*>& objects);
MonoArray* NewMonoArrayOfWrappers(MonoClass* elementClass, Object* const* objects, size_t count);
// Address of element index, for element types of the given size.
void* GetMonoArrayElementAddress(MonoArray* array, int elementSize, int index);

// --- Classes and methods ----------------------------------------------------------------------

MonoClass* GetCorlibClass(const char* nameSpace, const char* name);
// The first class of that name over every assembly the runtime has loaded.
MonoClass* FindClassInAllAssemblies(const char* nameSpace, const char* name);
MonoClass* GetClassFromTypeObject(MonoReflectionType* type);
// What is remembered about the runtime's classes and methods (per-thread answers of component
// queries, call thunks) carries this generation; ForgetScriptClassAnswers moves it on when the
// classes are about to be replaced or freed (assembly reload, shutdown), since another class or
// method may then come to a remembered address.
unsigned ScriptClassAnswersGeneration();
void ForgetScriptClassAnswers();
MonoClass* GetParentClass(MonoClass* klass);
std::string GetMonoClassName(MonoClass* klass);
std::string GetMonoClassNamespace(MonoClass* klass);
std::string GetMonoMethodName(MonoMethod* method);
MonoClass* GetMethodReturnClass(MonoMethod* method);
bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
// The class belongs to the engine API image and does not derive from MonoBehaviour.
bool IsEngineNativeWrapperClass(MonoClass* klass);
// For a generic instance (type code 21) of the core library's List`1: its backing-array field.
// The field is found by name, as the core library's field order is not the classic one.
MonoClassField* GetListSecondField(int typeCode, MonoType* type);
// The count field of the same List`1 instance, also by name.
MonoClassField* GetListSizeField(int typeCode, MonoType* type);

// A direct entry into the method's compiled code: for an instance method without parameters
// the signature is result (*)(MonoObject* self, MonoException** exception), e.g. MonoBoolean for
// MoveNext. The entry does not dispatch virtually: resolve the instance's override first. Null
// for a null method.
void* GetFastCallEntry(MonoMethod* method);
bool GetBoxedBool(MonoObject* object);  // false for null and for anything but a boxed Boolean

// --- Calls ------------------------------------------------------------------------------------

// Static call; a thrown exception is stored in *exception (when given), logged, and null
// returned.
MonoObject* InvokeMonoMethod(MonoMethod* method, void** arguments, MonoException** exception);
MonoObject* InvokeStaticMonoMethod(MonoMethod* method, void** arguments);
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception);
MonoObject* CallStaticMethodInClass(MonoClass* klass, const char* methodName, void** arguments,
                                    MonoException** exception);
// One call with argument coercion; errors and exceptions are logged against the context.
MonoObject* CallMethodWithArgument(MonoClass* klass, MonoObject* instance, MonoMethod* method,
                                   MonoObject* argument, Object* context);
MonoObject* CallMethodOnObjectByName(MonoObject* instance, const char* methodName,
                                     MonoObject* argument, Object* context);
// Runs the parameterless constructor the object's own class declares, when there is one.
void RunDefaultConstructor(MonoObject* object, MonoException** exception);
void RunDefaultConstructorLogged(MonoObject* object);

// --- Raising managed exceptions -----------------------------------------------------------------
// These unwind into the calling script without returning, and without running the destructors
// of C++ objects between the raise and the managed frame. Callbacks therefore raise before they
// create objects with destructors or take locks.

[[noreturn]] void RaiseNullException();  // System.NullReferenceException, empty message
[[noreturn]] void RaiseNullExceptionWithMessage(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseMonoException(const char* nameSpace, const char* className,
                                     const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseSecurityException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSystemException(const char* className, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseKorvaException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// An exception object the caller made itself, such as one built with its class's constructor.
// Raise through here rather than mono_raise_exception: the runtime's unwinding does not tell the
// address sanitizer, which would keep the skipped frames' stack poisoned.
[[noreturn]] void RaiseManagedException(MonoException* exception);

// Size of the buffer raise messages are formatted into; longer text is cut.
constexpr int kRaiseMessageBufferSize = 5120;

// --- Logging ----------------------------------------------------------------------------------

// Writes an exception record (mode 0x20104) with the processed stack trace, whose first
// location gives the record's file and line.
void LogMonoException(MonoException* exception, int contextInstanceID = 0,
                      const char* prefix = nullptr);
std::string PostprocessStackTrace(const char* rawTrace);
// The file and line of a processed trace: the first "(at file:line)" whose file is inside the
// base folder or relative; "" and -1 without one.
void ExtractFileAndLine(const std::string& processedTrace, const std::string& baseFolder,
                        std::string* file, int* line);

// --- Threads ----------------------------------------------------------------------------------

constexpr int kMaxAttachedThreads = 4;
// Attaches the calling thread to the domain (counted: a thread may attach again). Returns the
// runtime's thread object, or null when four other threads are attached already.
MonoThread* AttachCurrentThreadToMono(MonoDomain* domain);
// Lowers the calling thread's count and detaches it at zero; false when it was not attached.
bool DetachCurrentThreadFromMono();
