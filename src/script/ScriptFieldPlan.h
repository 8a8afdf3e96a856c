// The stored layout of a script class as the transfer passes walk it: which declared fields take
// part, in which order (base classes first), and how each one is moved. Reflection and custom
// attributes are asked once per class; the plans live until the assemblies are reloaded.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "baseclasses/Transfer.h"
#include "script/MonoTypes.h"

// How a script field is stored.
enum class ScriptFieldKind : UInt8 {
  kInt,              // Int32 and enums over Int32
  kFloat,            // Single
  kDouble,           // Double, 8 bytes
  kString,           // UTF-8, aligned
  kByte,             // Boolean, Byte and enums over Byte: one byte, then aligned
  kValue,            // an engine value type, moved as the engine's own type
  kReference,        // a reference to an engine object: its instance id
  kCurve,            // AnimationCurve, moved as the engine's curve
  kNested,           // any other class: a nested object when it qualifies
  kArray,            // a one-dimensional array or a List<T>
  kUnsupportedEnum,  // an enum over another integer type: reported, not stored
};

// The engine value types, by their managed class.
enum class ScriptValueKind : UInt8 {
  kNone,
  kVector2,
  kVector3,
  kVector4,
  kQuaternion,
  kRect,
  kMatrix4x4,
  kBounds,
  kColor,
  kColor32,
  kLayerMask,
};

// What the elements of a stored array are.
enum class ScriptArrayKind : UInt8 {
  kInt,
  kFloat,
  kByte,  // Byte, Boolean and enums over Byte
  kString,
  kValue,
  kReference,
  kNested,
};

struct ScriptClassPlan;

// One stored field of a class.
struct ScriptFieldPlan {
  ScriptFieldKind kind = ScriptFieldKind::kInt;
  ScriptValueKind valueKind = ScriptValueKind::kNone;
  bool isBoolean = false;  // a Boolean field or array: read back as 0 or 1
  MonoClassField* field = nullptr;
  int offset = 0;  // from the start of the managed object, header included
  std::string name;
  TransferMetaFlags metaFlags = kEditableFieldMask;
  // The field's declared class (references, curves, nested objects), or the array's element
  // class.
  MonoClass* klass = nullptr;
  // "PPtr<$Name>" of references and reference arrays, the class name of nested objects and
  // nested-class arrays.
  std::string typeName;
  // Nested objects and nested-class arrays: whether the class may be stored at all.
  bool nestedQualifies = false;

  // Arrays.
  ScriptArrayKind arrayKind = ScriptArrayKind::kInt;
  bool isList = false;
  MonoClass* listClass = nullptr;        // the List<T> instance class
  MonoClassField* itemsField = nullptr;  // its backing array
  int itemsOffset = 0;
  int sizeOffset = 0;          // its element count (Int32)
  bool isArrayOfEnum = false;  // an unsupported enum as element type
  int elementSize = 0;         // the managed array's element stride

  // The plan of the nested class (nested objects and nested-class arrays), made on first use.
  mutable std::atomic<const ScriptClassPlan*> nestedPlan{nullptr};
  // The run of plain fields that starts here (an index into the class's runs), or -1.
  int run = -1;

  ScriptFieldPlan() = default;
  ScriptFieldPlan(const ScriptFieldPlan& other);
};

// The declared fields of one class of the chain, walked as one unit: a nesting cut ends the
// rest of its fields, not those of the derived class.
struct ScriptClassSegment {
  MonoClass* klass = nullptr;
  size_t begin = 0;
  size_t end = 0;
  bool isGUIStyle = false;
};

// One contiguous copy of a run: stored bytes that are also adjacent in the object.
struct ScriptCopyPiece {
  int objectOffset = 0;
  int storedOffset = 0;
  int size = 0;
};

// Consecutive fields of one segment whose stored form is their memory form, back to back:
// numbers, enums, the engine value types stored member by member (whole 4-byte words, copied
// in pieces), and at most one byte field, last (the stream aligns after it). A read whose
// bytes all lie in the current block copies the run at once; one that does not reads the
// fields one by one, with the same result.
struct ScriptFieldRun {
  size_t end = 0;  // the field past the run
  size_t firstPiece = 0;
  size_t endPiece = 0;
  size_t storedSize = 0;       // the trailing byte included
  int byteOffset = -1;         // the trailing byte field in the object, or -1
  bool byteIsBoolean = false;  // read back as 0 or 1
};

struct ScriptClassPlan {
  MonoClass* klass = nullptr;
  std::vector<ScriptFieldPlan> fields;
  std::vector<ScriptClassSegment> segments;  // base classes first
  std::vector<ScriptFieldRun> runs;
  std::vector<ScriptCopyPiece> pieces;
  MonoMethod* constructor = nullptr;  // the class's own parameterless constructor
  // The fewest bytes one stored object of the class takes (a lower bound: nested objects and
  // whatever a nesting cut may remove count nothing), for checking stored counts.
  size_t minimumStoredSize = 0;
};

// The plan of a script or nested class. Any thread attached to the runtime.
const ScriptClassPlan& GetScriptClassPlan(MonoClass* klass);
// The plan of a nested field's class, cached in the field.
const ScriptClassPlan& GetNestedPlan(const ScriptFieldPlan& field);
// Forgets every plan (the classes they describe are gone after an assembly reload).
void ClearScriptClassPlans();
