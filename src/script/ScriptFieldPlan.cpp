/*
 * Works out which declared fields of a managed class are stored and how a transfer pass moves
 * them. GetScriptClassPlan looks in a small per-thread memory, then in the shared map, and finally
 * has BuildPlan walk the class chain, base first. There ClassifyField judges one field at a time,
 * ResolveArrayField handles arrays and lists, and BuildRuns joins neighbouring plain fields into
 * block copies. Plans of nested classes are made later, through GetNestedPlan. The references
 * handed out die with ClearScriptClassPlans, so no walk may be under way when that is called.
 */
#include "script/ScriptFieldPlan.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "script/MonoManager.h"
#include "script/ScriptObjectQueries.h"

namespace {

constexpr TransferMetaFlags kScriptFieldFlags = kEditableFieldMask;
constexpr TransferMetaFlags kBooleanArrayExtraFlag = 0x100;
// Single Boolean and Byte fields carry the extra flag, and so do Boolean arrays. Byte arrays and
// enums over Byte keep the plain script flags, although their bytes are stored the same way.
constexpr TransferMetaFlags kScriptByteFieldFlags = kEditableFieldMask | kBooleanArrayExtraFlag;
constexpr UInt32 kSerializableTypeFlag = 0x2000;

std::mutex g_PlansMutex;
// Holding the plans by unique_ptr keeps their addresses fixed when the map rehashes. Callers, the
// per-thread memories and the cached nestedPlan pointers rely on that after the lock is released.
std::unordered_map<MonoClass*, std::unique_ptr<ScriptClassPlan>> g_Plans;
// Counts the clearings, so that the plans a thread remembers are dropped with the rest.
std::atomic<unsigned> g_PlansGeneration{0};

// A class or field without attributes may have a null info, and an attribute class that was not
// found is null too. Both count as not having the attribute.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute) {
  return attributes != nullptr && attribute != nullptr &&
         mono_custom_attrs_has_attr(attributes, attribute) != 0;
}

// The class's own attributes; those of base classes do not count.
bool HasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& common) {
  MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
  const bool has = HasAttribute(attributes, common.serializePrivateVariables);
  if (attributes != nullptr) mono_custom_attrs_free(attributes);
  return has;
}

bool HasSerializeField(MonoClass* owner, MonoClassField* field,
                       const CommonScriptingClasses& common) {
  MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(owner, field);
  const bool has = HasAttribute(attributes, common.serializeField);
  if (attributes != nullptr) mono_custom_attrs_free(attributes);
  return has;
}

ScriptValueKind ValueKindOf(MonoClass* klass, const CommonScriptingClasses& common,
                            bool includeBounds) {
  // Null must leave first: an engine class that was not found is null in common, and a null klass
  // would otherwise match it and be taken for that value type.
  if (klass == nullptr) return ScriptValueKind::kNone;
  if (klass == common.vector3) return ScriptValueKind::kVector3;
  if (klass == common.vector2) return ScriptValueKind::kVector2;
  if (klass == common.vector4) return ScriptValueKind::kVector4;
  if (klass == common.quaternion) return ScriptValueKind::kQuaternion;
  if (klass == common.matrix4x4) return ScriptValueKind::kMatrix4x4;
  if (klass == common.color) return ScriptValueKind::kColor;
  if (klass == common.color32) return ScriptValueKind::kColor32;
  if (klass == common.rect) return ScriptValueKind::kRect;
  if (klass == common.layerMask) return ScriptValueKind::kLayerMask;
  // Single fields ask with includeBounds true, array elements with false, so a Bounds field gets a
  // value kind while the elements of a Bounds array do not.
  if (includeBounds && klass == common.bounds) return ScriptValueKind::kBounds;
  return ScriptValueKind::kNone;
}

// These sizes serve both as stored size and as memory size: they set the length of block copies
// and are compared with the managed array stride. They must agree with the engine types, whose
// sizes the field walker asserts at compile time.
size_t ValueKindSize(ScriptValueKind kind) {
  switch (kind) {
    case ScriptValueKind::kVector2:
      return 8;
    case ScriptValueKind::kVector3:
      return 12;
    case ScriptValueKind::kVector4:
    case ScriptValueKind::kQuaternion:
    case ScriptValueKind::kRect:
    case ScriptValueKind::kColor:
      return 16;
    case ScriptValueKind::kMatrix4x4:
      return 64;
    case ScriptValueKind::kBounds:
      return 24;
    case ScriptValueKind::kColor32:
    case ScriptValueKind::kLayerMask:
      return 4;
    case ScriptValueKind::kNone:
      break;
  }
  return 0;
}

// A class whose objects may be stored inside a script object: marked serializable, not from
// the core library, and from one of the script host's loaded assemblies.
bool QualifiesAsNested(MonoClass* klass) {
  if ((mono_class_get_flags(klass) & kSerializableTypeFlag) == 0) return false;
  MonoImage* image = mono_class_get_image(klass);
  if (image == mono_get_corlib()) return false;
  MonoManager* manager = GetMonoManager();
  return manager != nullptr && manager->GetAssemblyIndexOfImage(image) >= 0;
}

std::string ReferenceTypeName(MonoClass* klass) {
  // A class named Light gives "PPtr<$Light>".
  return std::string("PPtr<$") + mono_class_get_name(klass) + ">";
}

// Writes baseTypeCode only when the class is an enum. A base type that cannot be found gives -1,
// which equals neither supported code, so the caller files the enum as unsupported.
bool IsEnumOver(MonoClass* klass, int* baseTypeCode) {
  if (klass == nullptr || !mono_class_is_enum(klass)) return false;
  MonoType* base = mono_class_enum_basetype(klass);
  *baseTypeCode = base != nullptr ? mono_type_get_type(base) : -1;
  return true;
}

// Fills the array part of a plan entry; false when the field is no stored array or list.
bool ResolveArrayField(MonoType* type, int typeCode, ScriptFieldPlan& plan,
                       const CommonScriptingClasses& common) {
  MonoClass* elementClass = nullptr;
  if (typeCode == MONO_TYPE_SZARRAY) {
    elementClass = mono_class_get_element_class(mono_class_from_mono_type(type));
  } else {
    // Only the core library's List<T>; its backing array and count are found by name, as the
    // class library's field order and layout are not fixed.
    MonoClass* listClass = mono_class_from_mono_type(type);
    // Every generic instance arrives here, so a Dictionary or a script's own generic class is
    // turned away by this test and its field is not stored.
    if (listClass == nullptr || std::strcmp(mono_class_get_name(listClass), "List`1") != 0 ||
        mono_class_get_image(listClass) != mono_get_corlib())
      return false;
    MonoClassField* items = mono_class_get_field_from_name(listClass, "_items");
    MonoClassField* size = mono_class_get_field_from_name(listClass, "_size");
    if (items == nullptr || size == nullptr) return false;
    MonoClass* arrayClass = mono_class_from_mono_type(mono_field_get_type(items));
    if (arrayClass == nullptr || mono_class_get_rank(arrayClass) != 1) return false;
    elementClass = mono_class_get_element_class(arrayClass);
    // The entry is filled before the verdict is known. That is harmless because BuildPlan removes
    // the whole entry when false comes back.
    plan.isList = true;
    plan.listClass = listClass;
    plan.itemsField = items;
    plan.itemsOffset = static_cast<int>(mono_field_get_offset(items));
    plan.sizeOffset = static_cast<int>(mono_field_get_offset(size));
  }
  if (elementClass == nullptr) return false;
  plan.kind = ScriptFieldKind::kArray;
  plan.klass = elementClass;
  plan.elementSize = mono_class_array_element_size(elementClass);
  const int elementCode = mono_type_get_type(mono_class_get_type(elementClass));
  int enumBase = -1;
  // An enum element reports the value type code rather than that of its base integer, so it passes
  // this switch and is recognised further down.
  switch (elementCode) {
    case MONO_TYPE_I4:
      plan.arrayKind = ScriptArrayKind::kInt;
      return true;
    case MONO_TYPE_R4:
      plan.arrayKind = ScriptArrayKind::kFloat;
      return true;
    case MONO_TYPE_U1:
      plan.arrayKind = ScriptArrayKind::kByte;
      return true;
    case MONO_TYPE_STRING:
      plan.arrayKind = ScriptArrayKind::kString;
      return true;
    default:
      break;
  }
  const ScriptValueKind value = ValueKindOf(elementClass, common, false);
  if (value != ScriptValueKind::kNone) {
    plan.arrayKind = ScriptArrayKind::kValue;
    plan.valueKind = value;
    // The walker copies such arrays as one block, which works only if the managed stride equals
    // the engine type's size. A Vector3 array needs a stride of 12; with any other stride the
    // field is left out of the plan.
    return static_cast<size_t>(plan.elementSize) == ValueKindSize(value);
  }
  if (elementCode == MONO_TYPE_BOOLEAN) {
    plan.arrayKind = ScriptArrayKind::kByte;
    plan.isBoolean = true;
    plan.metaFlags |= kBooleanArrayExtraFlag;
    return true;
  }
  if (IsEnumOver(elementClass, &enumBase)) {
    if (enumBase == MONO_TYPE_U1) {
      plan.arrayKind = ScriptArrayKind::kByte;
    } else if (enumBase == MONO_TYPE_I4) {
      plan.arrayKind = ScriptArrayKind::kInt;
    } else {
      // Replaces the kArray set above but still returns true. The field thus stays in the plan,
      // where the walker reports it by name and stores nothing; isArrayOfEnum selects the log
      // site.
      plan.kind = ScriptFieldKind::kUnsupportedEnum;
      plan.isArrayOfEnum = true;
    }
    return true;
  }
  // Asked before the nested test, so a class with an engine class id is stored as a reference even
  // when it is also marked serializable.
  if (GetClassIDForManagedClass(elementClass) >= 0) {
    plan.arrayKind = ScriptArrayKind::kReference;
    plan.typeName = ReferenceTypeName(elementClass);
    return true;
  }
  // The code test leaves out structs and generic instances. An element class that does not qualify
  // drops the field altogether, unlike a single nested field, which stays in the plan with
  // nestedQualifies false.
  if (elementCode == MONO_TYPE_CLASS && QualifiesAsNested(elementClass)) {
    plan.arrayKind = ScriptArrayKind::kNested;
    plan.typeName = mono_class_get_name(elementClass);
    plan.nestedQualifies = true;
    return true;
  }
  return false;
}

// Classifies one declared field of owner; false when it is not stored.
bool ClassifyField(MonoClass* owner, MonoClassField* field, bool privateAllowed,
                   const CommonScriptingClasses& common, ScriptFieldPlan& plan) {
  const UInt32 flags = mono_field_get_flags(field);
  // These modifiers are tested before any attribute, so SerializeField cannot bring back a static,
  // readonly or NotSerialized field.
  if (flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_INIT_ONLY | MONO_FIELD_ATTR_NOT_SERIALIZED))
    return false;
  const UInt32 access = flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK;
  const bool nonPublic = access == MONO_FIELD_ATTR_PRIVATE || access == MONO_FIELD_ATTR_ASSEMBLY ||
                         access == MONO_FIELD_ATTR_FAMILY || access == MONO_FIELD_ATTR_FAM_OR_ASSEM;
  // The attribute lookup comes last because it goes through reflection. It is made only for a
  // non-public field whose declaring class does not open its private fields as a whole.
  if (nonPublic && !privateAllowed && !HasSerializeField(owner, field, common)) return false;

  MonoType* type = mono_field_get_type(field);
  const int typeCode = mono_type_get_type(type);
  plan.field = field;
  plan.offset = static_cast<int>(mono_field_get_offset(field));
  plan.name = mono_field_get_name(field);
  plan.metaFlags = kScriptFieldFlags;
  MonoClass* klass = nullptr;
  int enumBase = -1;
  switch (typeCode) {
    case MONO_TYPE_I4:
      plan.kind = ScriptFieldKind::kInt;
      return true;
    case MONO_TYPE_R4:
      plan.kind = ScriptFieldKind::kFloat;
      return true;
    case MONO_TYPE_R8:
      plan.kind = ScriptFieldKind::kDouble;
      return true;
    case MONO_TYPE_STRING:
      plan.kind = ScriptFieldKind::kString;
      return true;
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_U1:
      plan.kind = ScriptFieldKind::kByte;
      plan.isBoolean = typeCode == MONO_TYPE_BOOLEAN;
      plan.metaFlags = kScriptByteFieldFlags;
      return true;
    case MONO_TYPE_VALUETYPE:
      klass = mono_class_from_mono_type(type);
      // Enums share the value type code with structs, so they have to be sorted out before the
      // engine value types are compared.
      if (IsEnumOver(klass, &enumBase)) {
        if (enumBase == MONO_TYPE_I4) {
          plan.kind = ScriptFieldKind::kInt;
        } else if (enumBase == MONO_TYPE_U1) {
          plan.kind = ScriptFieldKind::kByte;
        } else {
          plan.kind = ScriptFieldKind::kUnsupportedEnum;
        }
        return true;
      }
      plan.valueKind = ValueKindOf(klass, common, true);
      // A struct that is neither an enum nor a known engine type is not stored, even when it is
      // marked serializable.
      if (plan.valueKind == ScriptValueKind::kNone) return false;
      plan.kind = ScriptFieldKind::kValue;
      return true;
    case MONO_TYPE_CLASS:
      klass = mono_class_from_mono_type(type);
      if (klass == nullptr) return false;
      plan.klass = klass;
      if (GetClassIDForManagedClass(klass) >= 0) {
        plan.kind = ScriptFieldKind::kReference;
        plan.typeName = ReferenceTypeName(klass);
        return true;
      }
      if (klass == common.animationCurve) {
        plan.kind = ScriptFieldKind::kCurve;
        return true;
      }
      // A field of the walked class's own type would nest without end.
      if (klass == owner) return false;
      // Only direct self-nesting is refused above. If A holds B and B holds A, both fields are
      // planned, and the walker's depth limit ends the recursion. A class that does not qualify is
      // still entered as kNested: it moves no data, but it breaks a run and can be where a deep
      // walk stops.
      plan.kind = ScriptFieldKind::kNested;
      plan.typeName = mono_class_get_name(klass);
      plan.nestedQualifies = QualifiesAsNested(klass);
      return true;
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_GENERICINST:
      return ResolveArrayField(type, typeCode, plan, common);
    default:
      return false;
  }
}

// Gives a lower bound, not the usual size. A string or a plain array counts only its 4-byte count,
// and a byte field counts 1 without the alignment that follows it.
size_t MinimumFieldSize(const ScriptFieldPlan& field) {
  switch (field.kind) {
    case ScriptFieldKind::kInt:
    case ScriptFieldKind::kFloat:
    case ScriptFieldKind::kString:
      return 4;
    case ScriptFieldKind::kDouble:
    case ScriptFieldKind::kReference:
      return 8;
    case ScriptFieldKind::kByte:
      return 1;
    case ScriptFieldKind::kValue:
      return ValueKindSize(field.valueKind);
    case ScriptFieldKind::kCurve:
      return 12;  // key count and the two wrap modes
    case ScriptFieldKind::kArray:
      // A nested-class array counts nothing, not even its element count, because past the depth
      // limit the walker leaves the whole array out of the stream.
      return field.arrayKind == ScriptArrayKind::kNested ? 0 : 4;
    case ScriptFieldKind::kNested:
    case ScriptFieldKind::kUnsupportedEnum:
      break;
  }
  return 0;
}

// The stored size of a field whose stored form is its memory form, or 0. A single matrix is
// stored row by row over its column-major memory, so it is not one.
size_t CopyableSize(const ScriptFieldPlan& field) {
  const bool copyable =
      field.kind == ScriptFieldKind::kInt || field.kind == ScriptFieldKind::kFloat ||
      field.kind == ScriptFieldKind::kDouble || field.kind == ScriptFieldKind::kByte ||
      (field.kind == ScriptFieldKind::kValue && field.valueKind != ScriptValueKind::kMatrix4x4);
  return copyable ? MinimumFieldSize(field) : 0;
}

// Groups neighbouring copyable fields of one segment. With an int at offset 16, a Vector3 at 20
// and a Boolean at 32, the first two share the piece {16, 0, 16}, the Boolean becomes the trailing
// byte and storedSize is 17. With an int at 16 and a double at 24 the memory gap forces two
// pieces, {16, 0, 4} and {24, 4, 8}, while the stored bytes stay back to back.
void BuildRuns(ScriptClassPlan& plan, const ScriptClassSegment& segment) {
  size_t i = segment.begin;
  while (i < segment.end) {
    if (CopyableSize(plan.fields[i]) == 0) {
      ++i;
      continue;
    }
    ScriptFieldRun run;
    run.firstPiece = plan.pieces.size();
    size_t next = i;
    while (next < segment.end) {
      const ScriptFieldPlan& field = plan.fields[next];
      const size_t size = CopyableSize(field);
      if (size == 0) break;
      ++next;
      // A byte has to end the run: the stream aligns after it, so the next field no longer follows
      // directly in stored form. A run may consist of a byte alone and then has no pieces.
      if (field.kind == ScriptFieldKind::kByte) {
        run.byteOffset = field.offset;
        run.byteIsBoolean = field.isBoolean;
        run.storedSize += 1;
        break;
      }
      // Only a piece of this run may be extended. The last piece in the list can belong to an
      // earlier run, whose range is already closed.
      ScriptCopyPiece* last = plan.pieces.size() > run.firstPiece ? &plan.pieces.back() : nullptr;
      if (last != nullptr && last->objectOffset + last->size == field.offset &&
          static_cast<size_t>(last->storedOffset + last->size) == run.storedSize) {
        last->size += static_cast<int>(size);
      } else {
        plan.pieces.push_back(
            {field.offset, static_cast<int>(run.storedSize), static_cast<int>(size)});
      }
      run.storedSize += size;
    }
    run.end = next;
    run.endPiece = plan.pieces.size();
    // Only the first field carries the run index. If the block copy is not possible, the walker
    // goes on through the remaining fields one by one without meeting the run again.
    plan.fields[i].run = static_cast<int>(plan.runs.size());
    plan.runs.push_back(run);
    i = next;
  }
}

std::unique_ptr<ScriptClassPlan> BuildPlan(MonoClass* klass) {
  auto plan = std::make_unique<ScriptClassPlan>();
  plan->klass = klass;
  MonoManager* manager = GetMonoManager();
  // Without a manager the plan has no segments, so a walk over it moves nothing.
  if (manager == nullptr) return plan;
  const CommonScriptingClasses& common = manager->GetCommonClasses();

  // The chain from the first script base class down to the class itself; the engine's own
  // behaviour classes contribute no fields.
  std::vector<MonoClass*> chain;
  // For Derived : Base : MonoBehaviour this collects Derived, then Base, and the loop below goes
  // through them in reverse. A nested class has no engine base to stop at and goes up to the root
  // class, whose parent is null.
  for (MonoClass* current = klass; current != nullptr;) {
    chain.push_back(current);
    MonoClass* parent = mono_class_get_parent(current);
    if (parent == nullptr || parent == common.monoBehaviour || parent == common.scriptableObject)
      break;
    current = parent;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    MonoClass* owner = *it;
    ScriptClassSegment segment;
    segment.klass = owner;
    segment.begin = plan->fields.size();
    segment.isGUIStyle = owner == common.guiStyle && owner != nullptr;
    // Asked for each class of the chain, so the permit covers only the private fields which that
    // class declares itself.
    const bool privateAllowed = HasSerializePrivateVariables(owner, common);
    // Starts afresh for each segment, just as the walker's depth stop ends one segment and goes on
    // with the next.
    bool cut = false;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(owner, &iterator)) {
      // The entry is built in place and taken off again when the field is not stored, so
      // half-filled data never stays in the plan.
      plan->fields.emplace_back();
      if (!ClassifyField(owner, field, privateAllowed, common, plan->fields.back())) {
        plan->fields.pop_back();
        continue;
      }
      const ScriptFieldPlan& added = plan->fields.back();
      // Past a nested object a deep walk may stop; the lower bound counts nothing after it.
      if (added.kind == ScriptFieldKind::kNested) cut = true;
      if (!cut) plan->minimumStoredSize += MinimumFieldSize(added);
    }
    segment.end = plan->fields.size();
    // Needs segment.end, which is why it follows the field loop. Keeping runs inside one segment
    // also lets the walker act between two segments.
    BuildRuns(*plan, segment);
    plan->segments.push_back(segment);
  }
  // Null when the class has no parameterless constructor; objects made from the plan then keep
  // their zeroed fields.
  plan->constructor = mono_class_get_method_from_name(klass, ".ctor", 0);
  return plan;
}

}  // namespace

// Written by hand because an atomic member cannot be copied, yet the vector of fields must copy
// its entries when it grows. A member added to the struct has to be added here as well, or it
// silently falls back to its default. The relaxed load is enough while one thread is still
// building the plan.
ScriptFieldPlan::ScriptFieldPlan(const ScriptFieldPlan& other)
    : kind(other.kind),
      valueKind(other.valueKind),
      isBoolean(other.isBoolean),
      field(other.field),
      offset(other.offset),
      name(other.name),
      metaFlags(other.metaFlags),
      klass(other.klass),
      typeName(other.typeName),
      nestedQualifies(other.nestedQualifies),
      arrayKind(other.arrayKind),
      isList(other.isList),
      listClass(other.listClass),
      itemsField(other.itemsField),
      itemsOffset(other.itemsOffset),
      sizeOffset(other.sizeOffset),
      isArrayOfEnum(other.isArrayOfEnum),
      elementSize(other.elementSize),
      nestedPlan(other.nestedPlan.load(std::memory_order_relaxed)),
      run(other.run) {}

const ScriptClassPlan& GetScriptClassPlan(MonoClass* klass) {
  // A load walks many objects of a few classes in a row: the plans a thread asked for last
  // answer without the lock until the plans are cleared.
  struct Recent {
    MonoClass* klass = nullptr;
    const ScriptClassPlan* plan = nullptr;
  };
  constexpr unsigned kRecent = 4;
  thread_local Recent recent[kRecent];
  thread_local unsigned recentGeneration = 0;
  thread_local unsigned recentNext = 0;
  const unsigned generation = g_PlansGeneration.load(std::memory_order_acquire);
  // Must come before the search below: after a clearing the remembered pointers lead to destroyed
  // plans.
  if (recentGeneration != generation) {
    for (Recent& entry : recent) entry = Recent();
    recentGeneration = generation;
  }
  // Unused entries have a null plan, so a null klass does not match one of them by accident.
  for (const Recent& entry : recent)
    if (entry.klass == klass && entry.plan != nullptr) return *entry.plan;

  const ScriptClassPlan* plan = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_PlansMutex);
    auto found = g_Plans.find(klass);
    if (found != g_Plans.end()) plan = found->second.get();
  }
  if (plan == nullptr) {
    // Built outside the lock: reflection may load classes. Two threads building the same plan
    // keep the first.
    std::unique_ptr<ScriptClassPlan> built = BuildPlan(klass);
    std::lock_guard<std::mutex> lock(g_PlansMutex);
    // If another thread entered its plan first, emplace returns that entry and the one built here
    // is discarded, so both threads end up with the same address.
    plan = g_Plans.emplace(klass, std::move(built)).first->second.get();
  }
  // Replaces entries in turn: the fifth new class takes slot 0 again.
  recent[recentNext++ % kRecent] = Recent{klass, plan};
  return *plan;
}

// Resolving nested classes this late lets two classes nest each other without endless plan
// building. Threads racing here get the same plan from the map and store the same pointer, so no
// lock is needed around the cache.
const ScriptClassPlan& GetNestedPlan(const ScriptFieldPlan& field) {
  const ScriptClassPlan* plan = field.nestedPlan.load(std::memory_order_acquire);
  if (plan == nullptr) {
    plan = &GetScriptClassPlan(field.klass);
    field.nestedPlan.store(plan, std::memory_order_release);
  }
  return *plan;
}

void ClearScriptClassPlans() {
  std::lock_guard<std::mutex> lock(g_PlansMutex);
  // Raised under the same lock that guards the map, so a thread that sees the new number drops its
  // remembered plans before using them.
  g_PlansGeneration.fetch_add(1, std::memory_order_acq_rel);
  g_Plans.clear();
}
