/*
 * Moves the stored fields of a managed script object through one of four passes: binary write,
 * binary read, reference remap and type tree. The TransferScriptFields overloads go through Walk,
 * which creates a ScriptFieldWalker for the pass and hands it the class plan. WalkClass follows
 * the plan's order, and TransferField sends each field to the code for its kind, which comes back
 * to WalkClass for nested objects and arrays of them. The passes must agree on which fields take
 * part and where a deep walk stops, or stored data no longer matches its description.
 */
#include "script/ScriptFieldTransfer.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "animation/AnimationCurve.h"
#include "containers/dynamic_array.h"
#include "core/Logging.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"
#include "math/Vector4f.h"
#include "script/MonoManager.h"
#include "script/ScriptFieldPlan.h"
#include "script/ScriptingUtilities.h"
#include "serialize/TransferFunctions.h"

namespace {

// A script Int32 is stored under the type name "int".
struct ScriptInt {
  SInt32 value;
};

// LayerMask's stored form: one 32-bit mask.
struct ScriptBitField {
  UInt32 m_Bits;
  static const char* GetTypeString() { return "BitField"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Bits, "m_Bits");
  }
};

// An engine object reference of a script field: just the instance id; the field's managed
// wrapper is set from it after the pass.
struct ScriptReference {
  // Zero stands for no object: InstanceIDOf returns it for a null wrapper.
  SInt32 id = 0;
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<$Object>"; }
  SInt32 GetInstanceIDForTransfer() const { return id; }
  void SetInstanceIDFromTransfer(SInt32 newID) { id = newID; }
};

}  // namespace

// A specialization has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed before it and opened again afterwards.
template <>
struct SerializeTraits<ScriptInt> {
  static constexpr TransferKind kKind = TransferKind::kBasic;
  static constexpr int kByteSize = 4;
  static const char* GetTypeString() { return "int"; }
};

namespace {

// The script object itself is walked at depth 0. A nested field found at depth 7 is still
// followed, to depth 8, and one found at depth 8 is not, which allows eight levels of nested
// objects.
constexpr int kMaxNestingDepth = 7;
const LogSite kFieldSite = {"Runtime/Mono/MonoBehaviourSerialization", 0};
const LogSite kArraySite = {"Runtime/Mono/MonoBehaviourSerialization_Array", 0};

static_assert(sizeof(ScriptInt) == 4 && sizeof(ScriptBitField) == 4);
// Stored values are little-endian, as the elements of managed arrays are here.
static_assert(std::endian::native == std::endian::little);
// Managed memory is reinterpreted as these engine types, and the plan's copy sizes repeat the same
// numbers. A type that changes size has to fail here rather than shift the fields that follow it.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);
static_assert(sizeof(Quaternionf) == 16 && sizeof(Rectf) == 16 && sizeof(Matrix4x4f) == 64);
static_assert(sizeof(AABB) == 24 && sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4);

// A large array just allocated by the collector sits on pages never touched: fault them in with
// one call rather than one fault per page during the copy, the whole 2 MB pages inside it as
// huge pages (the first touch of each small page costs far more than copying it). Best effort;
// kernels without the advice simply fault as usual.
void PrefaultForWrite(void* begin, size_t bytes) {
  constexpr size_t kWorthIt = size_t{256} << 10;
  if (bytes < kWorthIt) return;
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down, so only pages lying wholly inside the array are
  // touched. With 4 KB pages, 0x500000 bytes at 0x1FF800 give first 0x200000 and last 0x6FF000,
  // and the huge range below becomes 0x200000 to 0x600000.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t hugeFirst = (first + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t hugeLast = last & ~(kHuge - 1);
  // The advice has to precede the populate call, which would otherwise already have filled the
  // range with small pages. A range without a whole huge page can have hugeLast below hugeFirst,
  // hence the comparison before the subtraction.
  if (hugeLast > hugeFirst)
    madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// For reading references in place. Storing one goes through SetReferenceField, since a plain
// assignment would bypass the write barrier.
MonoObject*& ReferenceAt(char* address) { return *reinterpret_cast<MonoObject**>(address); }

// Stores a managed reference into a reference-typed field, with the collector's write barrier
// (the runtime takes the reference itself, not its address, for such fields).
void SetReferenceField(MonoObject* object, MonoClassField* field, void* value) {
  mono_field_set_value(object, field, value);
}

// Where an array field keeps its array: the walked object for an array, the list for a list.
struct ArrayTarget {
  MonoObject* container = nullptr;
  MonoClassField* arrayField = nullptr;
  MonoArray* array = nullptr;
  SInt32* countSlot = nullptr;
  // The elements in use, not the capacity: a list with a backing array of 8 and a size of 5 has
  // count 5, and the three spare slots are not stored.
  int count = 0;

  // Puts the array into its container and, for a list, updates the list's element count with it,
  // as the two must agree. Without a container, as in an objectless type tree walk, there is
  // nothing to update.
  void Store(MonoArray* made, int length) {
    if (container == nullptr) return;
    if (made != array) SetReferenceField(container, arrayField, made);
    array = made;
    if (countSlot != nullptr) *countSlot = length;
  }
};

template <class TransferFunction>
class ScriptFieldWalker {
  typedef TransferFunction TF;

 public:
  explicit ScriptFieldWalker(TF& transfer)
      : m_Transfer(transfer),
        m_ThreadSafe((transfer.GetFlags() & kTransferLoadingThread) != 0),
        m_Domain(mono_domain_get()) {
    // Only a remap pass can write changed ids back; for the other passes the flag keeps its
    // initial false.
    if constexpr (TF::IsRemapPPtrTransfer()) m_WriteBack = transfer.IsWritingBack();
  }

  // Walks the segments in plan order. On reading, a field that starts a run is tried as a block
  // copy first, and if that is refused the same fields go through TransferField one at a time. The
  // depth stop leaves only the inner loop, so the segments of derived classes still follow. The
  // object is null when the type tree describes array elements.
  void WalkClass(const ScriptClassPlan& plan, MonoObject* object, int depth) {
    for (const ScriptClassSegment& segment : plan.segments) {
      for (size_t i = segment.begin; i < segment.end;) {
        const ScriptFieldPlan& field = plan.fields[i];
        if constexpr (kReading) {
          if (field.run >= 0 && object != nullptr) {
            const ScriptFieldRun& run = plan.runs[static_cast<size_t>(field.run)];
            if (ReadRun(plan, run, object)) {
              i = run.end;
              continue;
            }
          }
        }
        // Too deep: this class's walk ends here, in every pass alike.
        if (field.kind == ScriptFieldKind::kNested && depth > kMaxNestingDepth) break;
        TransferField(field, object, depth);
        ++i;
      }
      // Apply is called once this segment's fields hold their new values and before those of a
      // derived class are walked. The write and type tree passes store nothing new into the fields
      // and do not call it.
      if (segment.isGUIStyle && object != nullptr && (kReading || (kRemap && m_WriteBack)))
        CallMethodOnObjectByName(object, "Apply", nullptr, nullptr);
    }
  }

 private:
  // Compile-time constants, so that if constexpr can remove branches calling functions which only
  // some transfer types have, such as GetCachedReader.
  static constexpr bool kReading = TF::IsReading();
  static constexpr bool kWriting = TF::IsWriting();
  static constexpr bool kRemap = TF::IsRemapPPtrTransfer();
  static constexpr bool kTypeTree = TF::IsTypeTreeTransfer();

  // Copies a run's stored bytes into the object when they all lie in the current block; false,
  // with nothing read, when they do not.
  bool ReadRun(const ScriptClassPlan& plan, const ScriptFieldRun& run, MonoObject* object) {
    CacheWrapReader& reader = m_Transfer.GetCachedReader();
    const UInt8* stored = reader.TakeInBlock(run.storedSize);
    if (stored == nullptr) return false;
    char* base = reinterpret_cast<char*>(object);
    for (size_t p = run.firstPiece; p < run.endPiece; ++p) {
      const ScriptCopyPiece& piece = plan.pieces[p];
      CopyWords(base + piece.objectOffset, stored + piece.storedOffset,
                static_cast<size_t>(piece.size));
    }
    // The byte is the last one of the run: for an int followed by a Boolean storedSize is 5 and
    // the byte is stored[4]. The alignment after it repeats what the field-by-field path does, so
    // both paths leave the stream at the same position.
    if (run.byteOffset >= 0) {
      const UInt8 value = stored[run.storedSize - 1];
      *reinterpret_cast<UInt8*>(base + run.byteOffset) =
          run.byteIsBoolean ? (value != 0 ? 1 : 0) : value;
      reader.Align();
    }
    return true;
  }

  // Pieces are whole 4-byte words and mostly short: moves of fixed widths, no call.
  static void CopyWords(char* to, const UInt8* from, size_t size) {
    // A piece of 28 bytes is copied as 16, 8 and 4. The size has to be a multiple of 4, as a rest
    // of one to three bytes would be left uncopied.
    for (; size >= 16; size -= 16, to += 16, from += 16) std::memcpy(to, from, 16);
    if (size >= 8) {
      std::memcpy(to, from, 8);
      to += 8;
      from += 8;
      size -= 8;
    }
    if (size >= 4) std::memcpy(to, from, 4);
  }

  void TransferField(const ScriptFieldPlan& field, MonoObject* object, int depth) {
    // The type tree of array elements walks without objects: fields then describe zeros.
    alignas(16) char scratch[64];
    char* data = reinterpret_cast<char*>(object) + field.offset;
    if (object == nullptr) {
      // The 64 bytes are enough for the largest kind, a Matrix4x4f, and a reference read from them
      // is null.
      std::memset(scratch, 0, sizeof scratch);
      data = scratch;
    }
    const char* name = field.name.c_str();
    switch (field.kind) {
      // The remap pass deals with object ids alone, so kinds that cannot contain one are left out
      // of it. Nested objects and arrays still go through, since references may lie inside them.
      case ScriptFieldKind::kInt:
        if constexpr (!kRemap)
          m_Transfer.Transfer(*reinterpret_cast<ScriptInt*>(data), name, field.metaFlags);
        break;
      case ScriptFieldKind::kFloat:
        if constexpr (!kRemap)
          m_Transfer.Transfer(*reinterpret_cast<float*>(data), name, field.metaFlags);
        break;
      case ScriptFieldKind::kDouble:
        if constexpr (!kRemap)
          m_Transfer.Transfer(*reinterpret_cast<double*>(data), name, field.metaFlags);
        break;
      case ScriptFieldKind::kByte:
        if constexpr (!kRemap) {
          UInt8& value = *reinterpret_cast<UInt8*>(data);
          m_Transfer.Transfer(value, name, field.metaFlags);
          // Any nonzero stored byte becomes 1, as in ReadRun, so managed code sees a proper
          // Boolean whichever path read it.
          if (kReading && field.isBoolean) value = value != 0 ? 1 : 0;
          m_Transfer.Align();
        }
        break;
      case ScriptFieldKind::kString:
        if constexpr (!kRemap) TransferString(field, object, data);
        break;
      case ScriptFieldKind::kValue:
        if constexpr (!kRemap) TransferValue(field.valueKind, data, name, field.metaFlags);
        break;
      case ScriptFieldKind::kReference:
        TransferReference(field, object, data);
        break;
      case ScriptFieldKind::kCurve:
        if constexpr (!kRemap) TransferCurve(field, object, data);
        break;
      case ScriptFieldKind::kNested:
        // Not shut off for the remap pass: references may sit at any level below this field.
        TransferNested(field, object, data, depth);
        break;
      case ScriptFieldKind::kArray:
        TransferArray(field, object, data, depth);
        break;
      case ScriptFieldKind::kUnsupportedEnum:
        LogAt(kLogModeError, "Unsupported enum type: " + field.name,
              field.isArrayOfEnum ? kArraySite : kFieldSite);
        break;
    }
  }

  void TransferString(const ScriptFieldPlan& field, MonoObject* object, char* data) {
    if constexpr (kReading) {
      // The quick path either finishes the field or leaves the stream untouched, so the general
      // path below can start from the same position.
      if (object != nullptr && ReadStringInBlock(field, object, data)) return;
    }
    std::string text;
    if constexpr (kWriting)
      text = MonoStringToCpp(reinterpret_cast<MonoString*>(ReferenceAt(data)));
    m_Transfer.Transfer(text, field.name.c_str(), field.metaFlags);
    if constexpr (kReading) {
      // Strings are immutable: a field already holding the stored text keeps its string, which
      // spares an allocation per field when loads store what the instance already holds.
      if (object != nullptr && !HoldsText(reinterpret_cast<MonoString*>(ReferenceAt(data)), text))
        SetReferenceField(object, field.field, MonoStringNewFromCpp(text));
    }
  }

  // A stored string whose count and bytes lie in the current block, compared where it lies, so
  // that a field already holding the text costs no copy; false, with nothing read, otherwise.
  bool ReadStringInBlock(const ScriptFieldPlan& field, MonoObject* object, char* data) {
    CacheWrapReader& reader = m_Transfer.GetCachedReader();
    const UInt8* header = reader.PeekInBlock(sizeof(SInt32));
    if (header == nullptr) return false;
    SInt32 count = 0;
    std::memcpy(&count, header, sizeof count);
    // Nothing has been taken from the stream yet, so a negative count is left for the general path
    // to deal with.
    if (count < 0) return false;
    const size_t stored = sizeof(SInt32) + static_cast<size_t>(count);
    // Takes the count and the bytes together: for "abc" that is 4 + 3 = 7 bytes, and the stream is
    // aligned afterwards.
    const UInt8* bytes = reader.TakeInBlock(stored);
    if (bytes == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(bytes + sizeof(SInt32));
    reader.Align();
    if (!HoldsText(reinterpret_cast<MonoString*>(ReferenceAt(data)), text,
                   static_cast<size_t>(count)))
      SetReferenceField(object, field.field,
                        MonoStringNewFromCpp(std::string(text, static_cast<size_t>(count))));
    return true;
  }

  // Whether current reads exactly as MonoStringNewFromCpp of the stored bytes would (the text
  // ends at its first NUL); only plain ASCII is compared, anything else answers false and gets
  // a new string.
  static bool HoldsText(MonoString* current, const char* text, size_t size) {
    // A null field never matches, not even an empty text, so the read always gives it a new
    // string.
    if (current == nullptr) return false;
    const void* nul = std::memchr(text, 0, size);
    const size_t length =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
    // Compares UTF-16 units with UTF-8 bytes, which are equal in number for ASCII. A text of one
    // accented letter can take two bytes against one unit; the mismatch only costs a new string.
    if (static_cast<size_t>(mono_string_length(current)) != length) return false;
    const mono_unichar2* chars = mono_string_chars(current);
    unsigned differs = 0;
    for (size_t i = 0; i < length; ++i) {
      const unsigned c = static_cast<unsigned char>(text[i]);
      // Gathers differences without leaving the loop early. The first term marks bytes outside
      // ASCII and the second any mismatch: 'A' against 'a' gives 0x41 ^ 0x61 = 0x20, and any bit
      // set means the texts count as different.
      differs |= (c & 0x80u) | (c ^ chars[i]);
    }
    return differs == 0;
  }
  static bool HoldsText(MonoString* current, const std::string& text) {
    return HoldsText(current, text.data(), text.size());
  }

  // The managed value types share the engine types' layouts: each is moved in place.
  template <class T>
  void Move(char* data, const char* name, TransferMetaFlags flags) {
    m_Transfer.Transfer(*reinterpret_cast<T*>(data), name, flags);
  }
  // The kind chooses the engine type through which the bytes at data are seen. It must be the kind
  // planned for this field, as nothing here checks the memory again.
  void TransferValue(ScriptValueKind kind, char* data, const char* name, TransferMetaFlags flags) {
    switch (kind) {
      case ScriptValueKind::kVector2:
        Move<Vector2f>(data, name, flags);
        break;
      case ScriptValueKind::kVector3:
        Move<Vector3f>(data, name, flags);
        break;
      case ScriptValueKind::kVector4:
        Move<Vector4f>(data, name, flags);
        break;
      case ScriptValueKind::kQuaternion:
        Move<Quaternionf>(data, name, flags);
        break;
      case ScriptValueKind::kRect:
        Move<Rectf>(data, name, flags);
        break;
      case ScriptValueKind::kMatrix4x4:
        Move<Matrix4x4f>(data, name, flags);
        break;
      case ScriptValueKind::kBounds:
        Move<AABB>(data, name, flags);
        break;
      case ScriptValueKind::kColor:
        Move<ColorRGBAf>(data, name, flags);
        break;
      case ScriptValueKind::kColor32:
        Move<ColorRGBA32>(data, name, flags);
        break;
      case ScriptValueKind::kLayerMask:
        Move<ScriptBitField>(data, name, flags);
        break;
      case ScriptValueKind::kNone:
        break;
    }
  }

  // The wrapper of an instance id for a field of klass: null when the object is not of that
  // class, so a stored reference can never put an object of another class into the field.
  MonoObject* ResolveReference(SInt32 instanceID, MonoClass* klass) const {
    // A thread-safe lookup is requested when the transfer runs on the loading thread.
    MonoObject* wrapper = InstanceIDToMonoWrapper(instanceID, m_ThreadSafe);
    if (wrapper != nullptr && mono_object_isinst(wrapper, klass) == nullptr) return nullptr;
    return wrapper;
  }

  static SInt32 InstanceIDOf(MonoObject* wrapper) {
    return wrapper != nullptr ? GetWrapperInstanceID(wrapper) : 0;
  }

  void TransferReference(const ScriptFieldPlan& field, MonoObject* object, char* data) {
    ScriptReference reference;
    // Writing sends out this id, remapping may replace it, and reading overwrites it with the
    // stored one.
    if (object != nullptr) reference.id = InstanceIDOf(ReferenceAt(data));
    m_Transfer.TransferWithTypeString(reference, field.name.c_str(), field.typeName.c_str(),
                                      field.metaFlags);
    if (object == nullptr) return;
    // Only passes that can bring in a different id go on to change the field. A write ends here,
    // and so does a remap without write-back.
    if (kReading || (kRemap && m_WriteBack)) {
      // Storing the reference the field already holds (most often none) changes nothing.
      MonoObject* resolved = ResolveReference(reference.id, field.klass);
      if (resolved != ReferenceAt(data)) SetReferenceField(object, field.field, resolved);
    }
  }

  // A new object of klass with its own parameterless constructor run; an exception is logged
  // and the object used as far as it was built.
  MonoObject* NewObject(MonoClass* klass, MonoMethod* constructor) {
    MonoObject* created = mono_object_new(m_Domain, klass);
    if (created != nullptr && constructor != nullptr) {
      MonoObject* thrown = nullptr;
      // Passing thrown makes the runtime hand a managed exception back here instead of raising it
      // through native code, so one failing constructor does not end the transfer.
      mono_runtime_invoke(constructor, created, nullptr, &thrown);
      if (thrown != nullptr) LogMonoException(reinterpret_cast<MonoException*>(thrown));
    }
    return created;
  }

  void TransferCurve(const ScriptFieldPlan& field, MonoObject* object, char* data) {
    MonoObject* curve = object != nullptr ? ReferenceAt(data) : nullptr;
    // A missing curve is created whichever pass is running, writing included, so an object's curve
    // field is normally filled after its first walk.
    if (object != nullptr && curve == nullptr) {
      MonoManager* manager = GetMonoManager();
      MonoClass* curveClass =
          manager != nullptr ? manager->GetCommonClasses().animationCurve : nullptr;
      if (curveClass != nullptr) {
        curve = NewObject(curveClass, GetScriptClassPlan(curveClass).constructor);
        SetReferenceField(object, field.field, curve);
      }
    }
    AnimationCurve* native =
        curve != nullptr ? static_cast<AnimationCurve*>(GetBoundRecord(curve)) : nullptr;
    // Stands in when there is no object or no native curve behind it. The transfer still has to
    // happen, because the stream must advance and the type tree must describe the field.
    AnimationCurve scratch;
    m_Transfer.Transfer(native != nullptr ? *native : scratch, field.name.c_str(), field.metaFlags);
  }

  void TransferNested(const ScriptFieldPlan& field, MonoObject* object, char* data, int depth) {
    // Returns before any output in every pass, so a class that does not qualify is missing from
    // the data and from its description alike.
    if (!field.nestedQualifies) return;
    const ScriptClassPlan& plan = GetNestedPlan(field);
    MonoObject* nested = nullptr;
    if (object != nullptr) {
      nested = ReferenceAt(data);
      // Stored data has no mark for a missing nested object. A null field therefore gets a new
      // object even when writing, and null does not survive a transfer.
      if (nested == nullptr) {
        nested = NewObject(field.klass, plan.constructor);
        SetReferenceField(object, field.field, nested);
      }
    }
    // The passes differ only in what surrounds the fields: the type tree opens a named node and
    // the remap pass makes the field's flags current. Binary data has no frame at all, so the
    // nested fields lie directly among those of the owner.
    if constexpr (kTypeTree) {
      m_Transfer.BeginTransfer(field.name.c_str(), field.typeName.c_str(), nullptr,
                               field.metaFlags);
      WalkClass(plan, nested, depth + 1);
      m_Transfer.EndTransfer();
    } else if constexpr (kRemap) {
      m_Transfer.PushMetaFlag(field.metaFlags);
      WalkClass(plan, nested, depth + 1);
      m_Transfer.PopMetaFlag();
    } else {
      WalkClass(plan, nested, depth + 1);
    }
  }

  // --- Arrays and lists -------------------------------------------------------------------------

  void TransferArray(const ScriptFieldPlan& field, MonoObject* object, char* data, int depth) {
    // Elements would be walked one level deeper, so the same limit applies as for single nested
    // objects. Here only this field is skipped, its count included, and the walk goes on with the
    // next one.
    if (field.arrayKind == ScriptArrayKind::kNested && depth > kMaxNestingDepth) return;
    ArrayTarget target;
    MonoObject* list = nullptr;
    if (field.isList) {
      if (object != nullptr) {
        list = ReferenceAt(data);
        // A missing list is created up front, so the code below finds a backing array and a count
        // slot to work with.
        if (list == nullptr) list = NewObject(field.listClass, GetListConstructor(field));
        target.container = list;
      }
      target.arrayField = field.itemsField;
      if (target.container != nullptr)
        target.array = *reinterpret_cast<MonoArray**>(reinterpret_cast<char*>(target.container) +
                                                      field.itemsOffset);
      if (target.container != nullptr)
        target.countSlot =
            reinterpret_cast<SInt32*>(reinterpret_cast<char*>(target.container) + field.sizeOffset);
    } else {
      target.container = object;
      target.arrayField = field.field;
      if (object != nullptr) target.array = reinterpret_cast<MonoArray*>(ReferenceAt(data));
    }
    const int length =
        target.array != nullptr ? static_cast<int>(mono_array_length(target.array)) : 0;
    // The list's own count is held within its backing array, so the element loops stay inside the
    // array. A missing array gives length 0, and those loops then never touch the null pointer.
    target.count = target.countSlot != nullptr ? std::clamp(*target.countSlot, 0, length) : length;

    switch (field.arrayKind) {
      case ScriptArrayKind::kInt:
        TransferSimpleArray<ScriptInt>(field, target);
        break;
      case ScriptArrayKind::kFloat:
        TransferSimpleArray<float>(field, target);
        break;
      case ScriptArrayKind::kByte:
        TransferSimpleArray<UInt8>(field, target);
        break;
      case ScriptArrayKind::kString:
        TransferStringArray(field, target);
        break;
      case ScriptArrayKind::kValue:
        TransferValueArray(field, target);
        break;
      case ScriptArrayKind::kReference:
        TransferReferenceArray(field, target);
        break;
      case ScriptArrayKind::kNested:
        TransferNestedArray(field, target, depth + 1);
        break;
    }
    // A list field always holds a list afterwards, in every pass.
    if (list != nullptr) SetReferenceField(object, field.field, list);
  }

  MonoMethod* GetListConstructor(const ScriptFieldPlan& field) {
    // The list class gets a plan of its own just to have its constructor looked up once and
    // remembered; its fields are not walked through that plan.
    return GetScriptClassPlan(field.listClass).constructor;
  }

  template <class E>
  E* Elements(MonoArray* array) {
    // Points straight at the first element, so E must have the same size as the managed stride.
    // ResolveArrayField checked that for the engine value types.
    return reinterpret_cast<E*>(mono_array_addr_with_size(array, static_cast<int>(sizeof(E)), 0));
  }

  // Arrays of plain values and engine value types are stored as the engine's vectors of the
  // same type: a count, then the elements, whose stored form is their memory form (32-bit
  // integers and floats, bytes aligned after). Writing and reading move the elements as one
  // block between the stream and the managed array; reading always builds an array of the
  // stored length.
  template <class E>
  void TransferSimpleArray(const ScriptFieldPlan& field, ArrayTarget& target) {
    constexpr bool kBytes = sizeof(E) == 1;
    if constexpr (kRemap) {
      return;
    } else if constexpr (kWriting) {
      CacheWrapWriter& writer = m_Transfer.GetCachedWriter();
      const SInt32 count = target.count;
      // Three bytes are written as a 4-byte count, the three bytes and then the alignment. A null
      // array is written as count 0 and reads back as an empty array.
      writer.WriteValue(count);
      if (count > 0)
        writer.Write(Elements<E>(target.array), static_cast<size_t>(count) * sizeof(E));
      if constexpr (kBytes) writer.Align();
    } else if constexpr (kReading) {
      CacheWrapReader& reader = m_Transfer.GetCachedReader();
      SInt32 count = 0;
      reader.ReadValue(count);
      // The count is checked against the data that is left before anything is allocated, so a
      // damaged one cannot ask for a huge array. It then counts as 0 and the field receives an
      // empty array.
      if (count < 0 || !reader.CheckReadable(static_cast<size_t>(count) * sizeof(E))) {
        if (count < 0) reader.CheckReadable(static_cast<size_t>(-1) / 2);  // reports the damage
        count = 0;
      }
      const size_t bytes = static_cast<size_t>(count) * sizeof(E);
      MonoArray* made = mono_array_new(m_Domain, field.klass, static_cast<uintptr_t>(count));
      if (made == nullptr) {
        // The elements are passed over even if no array could be made, or the next field would be
        // read from the wrong position.
        reader.Skip(bytes);
      } else {
        if (count > 0) {
          PrefaultForWrite(Elements<E>(made), bytes);
          // A plain block read into managed memory needs no write barrier, as these element types
          // hold no references.
          reader.Read(Elements<E>(made), bytes);
        }
        if constexpr (kBytes) {
          if (field.isBoolean) {
            UInt8* values = Elements<UInt8>(made);
            for (SInt32 i = 0; i < count; ++i) values[i] = values[i] != 0 ? 1 : 0;
          }
        }
        // The finished array is put into the field at the end, after its elements and Booleans are
        // in place.
        target.Store(made, count);
      }
      if constexpr (kBytes) reader.Align();
    } else {
      // Only the type tree pass comes here. An empty vector is enough for it to describe the
      // layout.
      dynamic_array<E> values(kMemSerializationTemp);
      m_Transfer.Transfer(values, field.name.c_str(), field.metaFlags);
    }
  }

  void TransferValueArray(const ScriptFieldPlan& field, ArrayTarget& target) {
    switch (field.valueKind) {
      case ScriptValueKind::kVector2:
        TransferSimpleArray<Vector2f>(field, target);
        break;
      case ScriptValueKind::kVector3:
        TransferSimpleArray<Vector3f>(field, target);
        break;
      case ScriptValueKind::kVector4:
        TransferSimpleArray<Vector4f>(field, target);
        break;
      case ScriptValueKind::kQuaternion:
        TransferSimpleArray<Quaternionf>(field, target);
        break;
      case ScriptValueKind::kRect:
        TransferSimpleArray<Rectf>(field, target);
        break;
      case ScriptValueKind::kMatrix4x4:
        TransferSimpleArray<Matrix4x4f>(field, target);
        break;
      case ScriptValueKind::kColor:
        TransferSimpleArray<ColorRGBAf>(field, target);
        break;
      case ScriptValueKind::kColor32:
        TransferSimpleArray<ColorRGBA32>(field, target);
        break;
      case ScriptValueKind::kLayerMask:
        TransferSimpleArray<ScriptBitField>(field, target);
        break;
      // Not reached through a plan, because array elements are classified with Bounds excluded.
      case ScriptValueKind::kBounds:
      case ScriptValueKind::kNone:
        break;
    }
  }

  void TransferStringArray(const ScriptFieldPlan& field, ArrayTarget& target) {
    if constexpr (kRemap) {
      return;
    } else {
      // Strings are converted one by one, so they pass through a native vector instead of a block
      // copy. In the type tree pass the vector stays empty and serves only to describe the field.
      std::vector<std::string> values;
      if constexpr (kWriting) {
        values.reserve(static_cast<size_t>(target.count));
        for (int i = 0; i < target.count; ++i)
          values.push_back(MonoStringToCpp(mono_array_get(target.array, MonoString*, i)));
      }
      m_Transfer.Transfer(values, field.name.c_str(), field.metaFlags);
      if constexpr (kReading) {
        const int length = static_cast<int>(values.size());
        MonoArray* made = mono_array_new(m_Domain, mono_get_string_class(), length);
        if (made == nullptr) return;
        // Array slots take references through mono_array_setref, which includes the write barrier.
        for (int i = 0; i < length; ++i)
          mono_array_setref(made, i, MonoStringNewFromCpp(values[static_cast<size_t>(i)]));
        target.Store(made, length);
      }
    }
  }

  void TransferReferenceArray(const ScriptFieldPlan& field, ArrayTarget& target) {
    if constexpr (kTypeTree) {
      // The framework's vector layout with the element's reference type name.
      SInt32 size = 0;
      m_Transfer.BeginTransfer(field.name.c_str(), "vector", nullptr, field.metaFlags);
      m_Transfer.BeginArrayTransfer("Array", "Array", size, 0);
      ScriptReference element;
      m_Transfer.TransferWithTypeString(element, "data", field.typeName.c_str(), 0);
      m_Transfer.EndArrayTransfer();
      m_Transfer.EndTransfer();
    } else {
      std::vector<ScriptReference> references;
      // Reading replaces the whole list of ids, so only the other passes collect those currently
      // held.
      if constexpr (!kReading) {
        references.resize(static_cast<size_t>(target.count));
        for (int i = 0; i < target.count; ++i)
          references[static_cast<size_t>(i)].id =
              InstanceIDOf(mono_array_get(target.array, MonoObject*, i));
      }
      m_Transfer.Transfer(references, field.name.c_str(), field.metaFlags);
      if (!kReading && !(kRemap && m_WriteBack)) return;
      if (target.container == nullptr) return;
      const int length = static_cast<int>(references.size());
      MonoArray* made = target.array;
      // Reading makes a new array of the stored length. A remap write-back keeps the existing one
      // and replaces its elements in place, so a list does not lose its spare capacity.
      if (kReading || made == nullptr)
        made = mono_array_new(m_Domain, field.klass, static_cast<uintptr_t>(length));
      if (made == nullptr) return;
      // An id whose object is not of the element class resolves to null, so the slot is kept but
      // left empty and the positions of the others do not change.
      for (int i = 0; i < length; ++i)
        mono_array_setref(made, i,
                          ResolveReference(references[static_cast<size_t>(i)].id, field.klass));
      target.Store(made, length);
    }
  }

  MonoObject* GetOrCreateElement(MonoArray* array, int index, const ScriptFieldPlan& field,
                                 const ScriptClassPlan& plan) {
    // Null elements are filled with new objects, also when writing, because each counted element
    // must contribute its full set of fields.
    MonoObject* element = mono_array_get(array, MonoObject*, index);
    if (element == nullptr) {
      element = NewObject(field.klass, plan.constructor);
      mono_array_setref(array, index, element);
    }
    return element;
  }

  void TransferNestedArray(const ScriptFieldPlan& field, ArrayTarget& target, int elementDepth) {
    const ScriptClassPlan& plan = GetNestedPlan(field);
    if constexpr (kTypeTree) {
      SInt32 size = 0;
      m_Transfer.BeginTransfer(field.name.c_str(), field.typeName.c_str(), nullptr,
                               field.metaFlags);
      m_Transfer.BeginArrayTransfer("Array", "Array", size, 0);
      // One element is described on behalf of all, with a null object, so that no managed objects
      // are created for it.
      m_Transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
      WalkClass(plan, nullptr, elementDepth);
      m_Transfer.EndTransfer();
      m_Transfer.EndArrayTransfer();
      m_Transfer.EndTransfer();
    } else if constexpr (kRemap) {
      m_Transfer.PushMetaFlag(field.metaFlags);
      for (int i = 0; i < target.count; ++i)
        WalkClass(plan, GetOrCreateElement(target.array, i, field, plan), elementDepth);
      m_Transfer.PopMetaFlag();
    } else if constexpr (kWriting) {
      SInt32 size = target.count;
      // Only the count goes out ahead of the elements, and their fields follow without separators.
      // Reading therefore depends on walking the very same plan at the same depth.
      m_Transfer.Transfer(size, "size");
      for (int i = 0; i < target.count; ++i)
        WalkClass(plan, GetOrCreateElement(target.array, i, field, plan), elementDepth);
    } else {
      SInt32 size = 0;
      m_Transfer.Transfer(size, "size");
      // The stored count must fit in what is left of the object before anything is made.
      CacheWrapReader& reader = m_Transfer.GetCachedReader();
      // A minimum of 0 would let any count pass, so at least one byte per element is asked for.
      // With an int and a string the minimum is 4 + 4 = 8, and a count of 1000 needs 8000 readable
      // bytes.
      const size_t minimum = std::max<size_t>(plan.minimumStoredSize, 1);
      if (size < 0 || !reader.CheckReadable(static_cast<size_t>(size) * minimum)) {
        if (size < 0) reader.CheckReadable(static_cast<size_t>(-1) / 2);  // reports the damage
        size = 0;
      }
      MonoArray* array = target.array;
      // An array of the right length is kept, so its elements are read in place and stay the same
      // objects. The full length is compared, not the count: a list using 5 of 8 slots gets a new
      // array when 5 elements are read.
      if (array == nullptr || static_cast<SInt32>(mono_array_length(array)) != size) {
        array = mono_array_new(m_Domain, field.klass, static_cast<uintptr_t>(size));
        if (array == nullptr) return;
      }
      // Stored before the elements are filled, so the array is reachable from its container while
      // constructors run and nested objects are allocated.
      target.Store(array, size);
      for (int i = 0; i < size; ++i)
        WalkClass(plan, GetOrCreateElement(array, i, field, plan), elementDepth);
    }
  }

  TF& m_Transfer;
  bool m_ThreadSafe;
  bool m_WriteBack = false;
  MonoDomain* m_Domain;
};

// Starts the root object at depth 0. Without an instance or a class nothing is transferred, and
// that goes for the type tree too: only array elements below the root are described without an
// object.
template <class TransferFunction>
void Walk(MonoObject* instance, MonoClass* klass, TransferFunction& transfer) {
  if (instance == nullptr || klass == nullptr) return;
  ScriptFieldWalker<TransferFunction> walker(transfer);
  walker.WalkClass(GetScriptClassPlan(klass), instance, 0);
}

}  // namespace

// The walker is a template private to this source file, so these overloads are what instantiates
// it. Another kind of pass needs an overload of its own here.
void TransferScriptFields(MonoObject* instance, MonoClass* klass, BinaryWriteTransfer& transfer) {
  Walk(instance, klass, transfer);
}
void TransferScriptFields(MonoObject* instance, MonoClass* klass, BinaryReadTransfer& transfer) {
  Walk(instance, klass, transfer);
}
void TransferScriptFields(MonoObject* instance, MonoClass* klass,
                          ReferenceRemapTransfer& transfer) {
  Walk(instance, klass, transfer);
}
void TransferScriptFields(MonoObject* instance, MonoClass* klass, TypeTreeTransfer& transfer) {
  Walk(instance, klass, transfer);
}

ScopedScriptThreadAttach::ScopedScriptThreadAttach() {
  // The main thread needs no attaching, and without a running runtime there is nothing to attach
  // to. Both cases leave the members at their initial values.
  if (IsMainThread() || !IsMonoRunning()) return;
  MonoDomain* domain = GetRootDomain();
  m_Usable = domain != nullptr && AttachCurrentThreadToMono(domain) != nullptr;
  // Remembers that the attachment was made here, so the destructor does not detach a thread which
  // this scope did not attach.
  m_Detach = m_Usable;
}

ScopedScriptThreadAttach::~ScopedScriptThreadAttach() {
  // Detaches whichever thread runs the destructor, so the scope has to end on the thread that
  // opened it, after the last use of managed objects there.
  if (m_Detach) DetachCurrentThreadFromMono();
}
