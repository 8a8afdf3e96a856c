/*
 * Turns "path=value" texts into writes on live managed objects, once the script runtime has its
 * assemblies. StartScriptAssemblies has to succeed first, since the class lookup reads the images
 * it loads and the field writes need a running domain. SetScriptField splits a text at its equals
 * sign, and SetFieldOf walks the path through nested objects and array elements, calling itself
 * until one field is left. A FieldWriter then parses the value by the kind in the field's plan and
 * stores it. Failures return false with a reason, to which each level of the walk adds its part of
 * the path.
 */
#include "ScriptAuthoring.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "files/PathUtilities.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptFieldPlan.h"
#include "script/ScriptModuleRegistration.h"
#include "script/ScriptingUtilities.h"

namespace {

// Returns false so that a caller can set the reason and leave in one statement, or end an || chain
// with it.
bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// Strips one outer pair of quotes and leaves inner ones alone, as there are no escapes. A lone
// quote character is shorter than two and stays as it is.
std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// The whole text must be a decimal number within low..high, both included. The result is written
// even when the check fails, so callers use it only after true.
bool ParseInteger(const std::string& text, long long low, long long high, long long* value) {
  if (text.empty()) return false;
  // strtoll reports overflow through errno and does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

bool ParseDouble(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The end check refuses trailing text such as "1.5f". isfinite refuses "nan" and "inf", and also
  // "1e999", which strtod turns into infinity.
  return *end == '\0' && std::isfinite(*value);
}

// Comma-separated numbers, exactly count of them.
bool ParseFloats(const std::string& text, size_t count, float* out) {
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t end = text.find(',', start);
    // A comma must follow each number but the last. For count 3, "1,2" fails at i = 1, where no
    // comma is found, and "1,2,3,4" fails at i = 2, where one still is.
    if ((end == std::string::npos) != (i + 1 == count)) return false;
    if (end == std::string::npos) end = text.size();
    double value = 0;
    if (!ParseDouble(text.substr(start, end - start), &value)) return false;
    out[i] = static_cast<float>(value);
    start = end + 1;
  }
  return true;
}

// "[a;b;c]" into its elements; semicolons inside quotes belong to the element.
bool SplitArray(const std::string& text, std::vector<std::string>* elements) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  const std::string inner = text.substr(1, text.size() - 2);
  // "[]" means no elements. Without this return the push after the loop would make it one empty
  // element.
  if (inner.empty()) return true;
  std::string current;
  bool quoted = false;
  for (char c : inner) {
    // The quotes stay in the element's text: they only switch the splitting off here, and Unquote
    // removes them when the element is stored as a string or looked up as a reference.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      elements->push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (quoted) return false;
  // The last element has no semicolon after it, so it is added here. "[a;]" therefore gives two
  // elements, "a" and an empty one.
  elements->push_back(current);
  return true;
}

// An integer, or the name of a constant of the enum class.
bool ParseIntegerOrEnum(const std::string& text, MonoClass* klass, long long low, long long high,
                        long long* value) {
  // Numbers are tried first, so an enum field takes "2" as well as a constant's name. A null or
  // non-enum class leaves only the number.
  if (ParseInteger(text, low, high, value)) return true;
  if (klass == nullptr || !mono_class_is_enum(klass)) return false;
  MonoClassField* constant = mono_class_get_field_from_name(klass, text.c_str());
  // An enum class also has an instance field that holds its value. Only the literal fields are
  // constants, so the flag keeps that field's name from being accepted.
  if (constant == nullptr || (mono_field_get_flags(constant) & MONO_FIELD_ATTR_LITERAL) == 0)
    return false;
  MonoObject* boxed = mono_field_get_value_object(mono_domain_get(), constant, nullptr);
  if (boxed == nullptr) return false;
  // The upper limit tells the storage width: WriteByte passes 255 and one byte is read from the
  // unboxed constant, while WriteInt passes INT32_MAX and four are read.
  const void* raw = mono_object_unbox(boxed);
  *value = high == 255 ? *static_cast<const UInt8*>(raw) : *static_cast<const SInt32*>(raw);
  return true;
}

// Matches exactly these four spellings, case included; for other text the value is left untouched.
bool IsBooleanText(const std::string& text, bool* value) {
  if (text == "true" || text == "1") {
    *value = true;
    return true;
  }
  if (text == "false" || text == "0") {
    *value = false;
    return true;
  }
  return false;
}

// The format named in error messages. It has to agree with what ParseValue accepts for the same
// kind, so change the two together.
const char* DescribeValueKind(ScriptValueKind kind) {
  switch (kind) {
    case ScriptValueKind::kVector2:
      return "x,y";
    case ScriptValueKind::kVector3:
      return "x,y,z";
    case ScriptValueKind::kVector4:
    case ScriptValueKind::kQuaternion:
      return "x,y,z,w";
    case ScriptValueKind::kRect:
      return "x,y,width,height";
    case ScriptValueKind::kColor:
      return "r,g,b,a";
    case ScriptValueKind::kColor32:
      return "r,g,b,a of 0..255";
    case ScriptValueKind::kLayerMask:
      return "an integer mask";
    case ScriptValueKind::kMatrix4x4:
      return "16 numbers";
    case ScriptValueKind::kBounds:
      return "cx,cy,cz,ex,ey,ez";
    case ScriptValueKind::kNone:
      break;
  }
  return "a value";
}

// The bytes of an engine value type as the managed struct holds them.
bool ParseValue(ScriptValueKind kind, const std::string& text, char* out) {
  // Sized for the largest kind, the 16 numbers of a matrix. Parsing goes into this local first, so
  // a text that fails halfway leaves the managed field as it was.
  float numbers[16];
  switch (kind) {
    case ScriptValueKind::kVector2:
      // The comma operator makes the copy count as true, so the result is that of the parse, and
      // the copy runs only after a full parse.
      return ParseFloats(text, 2, numbers) && (std::memcpy(out, numbers, 8), true);
    case ScriptValueKind::kVector3:
      return ParseFloats(text, 3, numbers) && (std::memcpy(out, numbers, 12), true);
    case ScriptValueKind::kVector4:
    case ScriptValueKind::kQuaternion:
    case ScriptValueKind::kRect:
    case ScriptValueKind::kColor:
      return ParseFloats(text, 4, numbers) && (std::memcpy(out, numbers, 16), true);
    case ScriptValueKind::kMatrix4x4:
      return ParseFloats(text, 16, numbers) && (std::memcpy(out, numbers, 64), true);
    case ScriptValueKind::kBounds:
      return ParseFloats(text, 6, numbers) && (std::memcpy(out, numbers, 24), true);
    // This kind is stored as four single bytes, not floats, so it has an integer loop of its own
    // with the same comma rule as ParseFloats: "255,128,0,255" passes, "1,0.5,0,1" does not.
    case ScriptValueKind::kColor32: {
      UInt8 bytes[4];
      size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        size_t end = text.find(',', start);
        if ((end == std::string::npos) != (i == 3)) return false;
        if (end == std::string::npos) end = text.size();
        long long value = 0;
        if (!ParseInteger(text.substr(start, end - start), 0, 255, &value)) return false;
        bytes[i] = static_cast<UInt8>(value);
        start = end + 1;
      }
      std::memcpy(out, bytes, 4);
      return true;
    }
    case ScriptValueKind::kLayerMask: {
      long long value = 0;
      // The range spans signed and unsigned 32-bit numbers, so a mask can be written either way:
      // -1 and 4294967295 both store 32 set bits.
      if (!ParseInteger(text, INT32_MIN, UINT32_MAX, &value)) return false;
      const UInt32 mask = static_cast<UInt32>(value);
      std::memcpy(out, &mask, 4);
      return true;
    }
    case ScriptValueKind::kNone:
      break;
  }
  return false;
}

// Writes one parsed value into one field of a managed object. It keeps a reference to the resolver
// and a pointer to the error text, so both must outlive it.
class FieldWriter {
 public:
  FieldWriter(const ScriptReferenceResolver& resolve, std::string* error)
      : m_Resolve(resolve), m_Error(error), m_Domain(mono_domain_get()) {}

  bool Set(MonoObject* instance, const ScriptFieldPlan& field, const std::string& text) {
    // The offset counts from the start of the object itself. Kinds without object references are
    // written as raw bytes at this address; strings, references and arrays go through
    // mono_field_set_value, so that the garbage collector learns of the stored pointer.
    char* data = reinterpret_cast<char*>(instance) + field.offset;
    switch (field.kind) {
      case ScriptFieldKind::kInt:
        return WriteInt(text, FieldClass(field), data);
      case ScriptFieldKind::kFloat:
        return WriteFloat(text, data);
      case ScriptFieldKind::kDouble: {
        double value = 0;
        if (!ParseDouble(text, &value)) return Fail(m_Error, "expected a number, not " + text);
        std::memcpy(data, &value, 8);
        return true;
      }
      case ScriptFieldKind::kByte:
        return WriteByte(text, field.isBoolean, FieldClass(field), data);
      case ScriptFieldKind::kString:
        mono_field_set_value(instance, field.field, MonoStringNewFromCpp(Unquote(text)));
        return true;
      case ScriptFieldKind::kValue:
        if (!ParseValue(field.valueKind, text, data))
          return Fail(m_Error, std::string("expected ") + DescribeValueKind(field.valueKind) +
                                   ", not " + text);
        return true;
      case ScriptFieldKind::kReference: {
        MonoObject* target = nullptr;
        // The field is set only after the lookup succeeds, so an unknown name keeps the old
        // reference. A null target is a valid result and clears the field.
        if (!Reference(text, field.klass, &target)) return false;
        mono_field_set_value(instance, field.field, target);
        return true;
      }
      case ScriptFieldKind::kArray:
        return SetArray(instance, field, text);
      case ScriptFieldKind::kCurve:
      case ScriptFieldKind::kNested:
      case ScriptFieldKind::kUnsupportedEnum:
        break;
    }
    // Curves, whole nested objects and unsupported enums end here. A nested object is filled
    // through a path to its inner fields instead, which SetFieldOf resolves before a writer is
    // made.
    return Fail(m_Error, "field " + field.name + " is of a kind korva-mkdata does not write");
  }

 private:
  // The class of the field's declared type, needed to look up enum constants by name. Array
  // elements use the plan's klass instead, since the declared type there is the array or list.
  static MonoClass* FieldClass(const ScriptFieldPlan& field) {
    return mono_class_from_mono_type(mono_field_get_type(field.field));
  }

  // Parses before it stores, so bad text leaves the four bytes alone. The message offers constant
  // names only when the class is an enum.
  bool WriteInt(const std::string& text, MonoClass* klass, char* data) {
    long long value = 0;
    if (!ParseIntegerOrEnum(text, klass, INT32_MIN, INT32_MAX, &value))
      return Fail(m_Error, "expected an integer" +
                               std::string(klass != nullptr && mono_class_is_enum(klass)
                                               ? std::string(" or a constant of ") +
                                                     mono_class_get_name(klass)
                                               : "") +
                               ", not " + text);
    const SInt32 stored = static_cast<SInt32>(value);
    std::memcpy(data, &stored, 4);
    return true;
  }

  bool WriteFloat(const std::string& text, char* data) {
    double value = 0;
    if (!ParseDouble(text, &value)) return Fail(m_Error, "expected a number, not " + text);
    const float stored = static_cast<float>(value);
    std::memcpy(data, &stored, 4);
    return true;
  }

  bool WriteByte(const std::string& text, bool isBoolean, MonoClass* klass, char* data) {
    // Booleans and bytes share one storage kind, so the plan's flag decides which texts are
    // accepted: "true" is no byte, and "7" is no boolean.
    if (isBoolean) {
      bool value = false;
      if (!IsBooleanText(text, &value)) return Fail(m_Error, "expected true or false, not " + text);
      *reinterpret_cast<UInt8*>(data) = value ? 1 : 0;
      return true;
    }
    long long value = 0;
    if (!ParseIntegerOrEnum(text, klass, 0, 255, &value))
      return Fail(m_Error, "expected a byte (0 to 255), not " + text);
    *reinterpret_cast<UInt8*>(data) = static_cast<UInt8>(value);
    return true;
  }

  bool Reference(const std::string& text, MonoClass* klass, MonoObject** out) {
    const std::string name = Unquote(text);
    // Quotes are removed before this test, so null, "null" in quotes and an empty text all clear
    // the reference without calling the resolver.
    if (name == "null" || name.empty()) {
      *out = nullptr;
      return true;
    }
    std::string why;
    Object* object = m_Resolve(name, klass, &why);
    if (object == nullptr)
      return Fail(m_Error, "no " + std::string(mono_class_get_name(klass)) + " named " + name +
                               (why.empty() ? "" : " (" + why + ")"));
    // A script behaviour is represented by its own script instance, other engine objects by their
    // managed wrapper; a field must hold the one that belongs to the object.
    MonoObject* wrapper = object->IsScriptBehaviour()
                              ? static_cast<MonoBehaviour*>(object)->GetInstance()
                              : GetMonoWrapper(object);
    // Checks the managed object against the field's class whatever the resolver returned, because
    // the store that follows would put an object of the wrong type into a typed field.
    if (wrapper == nullptr || mono_object_isinst(wrapper, klass) == nullptr)
      return Fail(m_Error, name + " is not a " + mono_class_get_name(klass));
    *out = wrapper;
    return true;
  }

  // Fills a new array completely and stores it in the field last, so a bad element leaves the
  // field's former contents in place. The new array replaces the old one rather than adding to it.
  bool SetArray(MonoObject* instance, const ScriptFieldPlan& field, const std::string& text) {
    std::vector<std::string> elements;
    if (!SplitArray(text, &elements))
      return Fail(m_Error, "expected [element;element;...] for " + field.name + ", not " + text);
    if (field.arrayKind == ScriptArrayKind::kNested)
      return Fail(m_Error, "field " + field.name +
                               " holds nested objects, which korva-mkdata "
                               "does not write");
    MonoArray* array = mono_array_new(m_Domain, field.klass, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      // Steps by the plan's element size, because elements may be bytes, numbers, whole value
      // structs or object pointers.
      char* element = mono_array_addr_with_size(array, field.elementSize, i);
      const std::string& item = elements[i];
      bool ok = true;
      switch (field.arrayKind) {
        case ScriptArrayKind::kInt:
          ok = WriteInt(item, field.klass, element);
          break;
        case ScriptArrayKind::kFloat:
          ok = WriteFloat(item, element);
          break;
        case ScriptArrayKind::kByte:
          ok = WriteByte(item, field.isBoolean, field.klass, element);
          break;
        case ScriptArrayKind::kString:
          // Elements that are object pointers are stored through the write barrier. A plain memory
          // write would hide the pointer from a collector that tracks such stores.
          mono_gc_wbarrier_set_arrayref(
              array, element, reinterpret_cast<MonoObject*>(MonoStringNewFromCpp(Unquote(item))));
          break;
        case ScriptArrayKind::kValue:
          // ParseValue sets no message of its own, so the Fail on the right supplies one and keeps
          // ok false.
          ok = ParseValue(field.valueKind, item, element) ||
               Fail(m_Error, std::string("expected ") + DescribeValueKind(field.valueKind) +
                                 ", not " + item);
          break;
        case ScriptArrayKind::kReference: {
          MonoObject* target = nullptr;
          ok = Reference(item, field.klass, &target);
          if (ok) mono_gc_wbarrier_set_arrayref(array, element, target);
          break;
        }
        case ScriptArrayKind::kNested:
          ok = false;
          break;
      }
      // Puts the element's index before the reason: a bad second element of speeds gives
      // "speeds[1]: expected a number, not x".
      if (!ok) {
        *m_Error = field.name + "[" + std::to_string(i) + "]: " + *m_Error;
        return false;
      }
    }
    if (!field.isList) {
      mono_field_set_value(instance, field.field, reinterpret_cast<MonoObject*>(array));
      return true;
    }
    // A list is an object around an array, so one is made and constructed, and the filled array
    // then becomes its storage.
    MonoObject* list = mono_object_new(m_Domain, field.listClass);
    if (list == nullptr) return Fail(m_Error, "cannot make the list of " + field.name);
    mono_runtime_object_init(list);
    mono_field_set_value(list, field.itemsField, reinterpret_cast<MonoObject*>(array));
    const SInt32 size = static_cast<SInt32>(elements.size());
    // The list keeps its element count apart from its storage. Without this write it would still
    // count as empty, although the array holds the elements.
    std::memcpy(reinterpret_cast<char*>(list) + field.sizeOffset, &size, 4);
    mono_field_set_value(instance, field.field, list);
    return true;
  }

  const ScriptReferenceResolver& m_Resolve;
  std::string* m_Error;
  MonoDomain* m_Domain;
};

}  // namespace

bool StartScriptAssemblies(MonoManager& manager, std::string* error) {
  const std::string managed = JoinPath(manager.GetBaseFolder(), "Managed");
  // A runtime that is already running is used as it stands, and only its manager is looked at
  // below.
  if (!IsMonoRunning()) {
    RegisterScriptModules();
    if (!InitializeMono({managed}, managed))
      return Fail(error, "the script runtime does not start");
  }
  if (GetMonoManager() != &manager) {
    // Another manager may be replaced only while it has no assemblies; once it has some, the call
    // fails instead of switching.
    if (GetMonoManager() != nullptr && GetMonoManager()->GetAssemblyCount() > 0)
      return Fail(error, "the script runtime already has its assemblies");
    SetMonoManager(&manager);
  }
  manager.AwakeFromLoad();
  const std::vector<std::string>& names = manager.GetAssemblyNames();
  // Awakening the manager returns no result here, so each listed assembly is checked for an image,
  // and the first one lacking it is named in the error.
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 1) continue;  // never loaded in a player
    if (manager.GetAssemblyImage(static_cast<int>(i)) == nullptr)
      return Fail(error, "script assembly " + names[i] + " does not load");
  }
  return true;
}

MonoClass* FindScriptClass(const MonoManager& manager, const std::string& fullName,
                           std::string* assemblyName) {
  // Splits at the last dot, since namespaces contain dots too: "Game.Units.Soldier" gives
  // namespace "Game.Units" and class "Soldier". Without a dot the namespace is empty.
  const size_t dot = fullName.rfind('.');
  const std::string nameSpace = dot == std::string::npos ? "" : fullName.substr(0, dot);
  const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
  // Assemblies are searched in list order and the first match wins, so a full name present in two
  // of them resolves to the lower index.
  for (int i = 2; i < manager.GetAssemblyCount(); ++i) {
    MonoImage* image = manager.GetAssemblyImage(i);
    if (image == nullptr) continue;
    if (MonoClass* klass = mono_class_from_name(image, nameSpace.c_str(), name.c_str())) {
      *assemblyName = manager.GetAssemblyNames()[static_cast<size_t>(i)];
      return klass;
    }
  }
  return nullptr;
}

namespace {

// The largest element index a description may name: scene data, not bulk data.
constexpr long kMaxAuthoredElements = 4096;

// "name=value" or, for a field of a nested object, "name.inner=value": the nested object is made
// (through its parameterless constructor) when the field holds none yet.
bool SetFieldOf(MonoObject* instance, const ScriptClassPlan& plan, const std::string& path,
                const std::string& value, const ScriptReferenceResolver& resolve,
                std::string* error);

// "name[i].inner=value" of an array of stored nested objects: the array grows to hold element
// i, every new element made through its class's parameterless constructor.
bool SetElementFieldOf(MonoObject* instance, const ScriptFieldPlan& field, const std::string& name,
                       const std::string& indexText, const std::string& rest,
                       const std::string& value, const ScriptReferenceResolver& resolve,
                       std::string* error) {
  char* end = nullptr;
  const long index = std::strtol(indexText.c_str(), &end, 10);
  // The index must be all digits' worth of a number from 0 to 4095. The limit matters because the
  // array is grown to the index, so one mistyped number could otherwise allocate a huge array.
  if (indexText.empty() || *end != '\0' || index < 0 || index >= kMaxAuthoredElements)
    return Fail(error, name + ": bad element index " + indexText);
  if (field.kind != ScriptFieldKind::kArray || field.arrayKind != ScriptArrayKind::kNested ||
      !field.nestedQualifies || field.isList)
    return Fail(error, name + ": not an array of stored nested objects");
  if (rest.empty()) return Fail(error, name + "[" + indexText + "]: name a field of the element");
  MonoArray* array = nullptr;
  mono_field_get_value(instance, field.field, &array);
  // The field may hold no array yet; it then counts as length 0 and the growth below makes the
  // first one.
  const size_t length = array != nullptr ? mono_array_length(array) : 0;
  const ScriptClassPlan& nestedPlan = GetNestedPlan(field);
  // mono_object_new only allocates, so the constructor has to be invoked separately for the
  // class's default values to appear. A class without one in its plan keeps zeroed fields.
  auto make = [&](MonoObject** element) {
    *element = mono_object_new(mono_domain_get(), field.klass);
    if (*element == nullptr) return Fail(error, name + ": cannot make an element");
    if (nestedPlan.constructor != nullptr) {
      MonoObject* thrown = nullptr;
      mono_runtime_invoke(nestedPlan.constructor, *element, nullptr, &thrown);
      if (thrown != nullptr) return Fail(error, name + ": the element's constructor raised");
    }
    return true;
  };
  // Managed arrays have a fixed length, so growing means a new array. Setting index 2 on an array
  // of length 1 makes one of length 3: element 0 is carried over, 1 and 2 are constructed.
  if (size_t(index) >= length) {
    MonoArray* grown = mono_array_new(mono_domain_get(), field.klass, uintptr_t(index) + 1);
    for (size_t i = 0; i <= size_t(index); ++i) {
      MonoObject* element = i < length ? mono_array_get(array, MonoObject*, i) : nullptr;
      // Empty elements of the old array are made here too, not just those past its end. If one
      // fails, the field still holds the old array.
      if (element == nullptr && !make(&element)) return false;
      mono_array_setref(grown, i, element);
    }
    mono_field_set_value(instance, field.field, reinterpret_cast<MonoObject*>(grown));
    array = grown;
  }
  // An array its constructor made holds empty elements: the first field set makes the element.
  MonoObject* element = mono_array_get(array, MonoObject*, size_t(index));
  if (element == nullptr) {
    if (!make(&element)) return false;
    mono_array_setref(array, size_t(index), element);
  }
  // The inner call reports the rest of the path, so prefixing here gives "states[1].name: ..." in
  // full.
  if (!SetFieldOf(element, nestedPlan, rest, value, resolve, error)) {
    *error = name + "[" + indexText + "]." + *error;
    return false;
  }
  return true;
}

// Handles the first part of the path and passes the rest on to itself or to SetElementFieldOf.
// Each level uses the plan of the object it stands on.
bool SetFieldOf(MonoObject* instance, const ScriptClassPlan& plan, const std::string& path,
                const std::string& value, const ScriptReferenceResolver& resolve,
                std::string* error) {
  const size_t dot = path.find('.');
  // With no dot, substr takes the whole path. Only the path is split at dots, so values such as
  // 1.5 are not affected.
  std::string name = path.substr(0, dot);
  const size_t bracket = name.find('[');
  std::string indexText;
  if (bracket != std::string::npos) {
    if (name.back() != ']') return Fail(error, name + ": expected name[index]");
    // Takes the text between the brackets: "states[1]" has 9 characters with the bracket at 6, so
    // it reads 9 - 6 - 2 = 1 character from position 7. The name is then cut back to "states" for
    // the lookup.
    indexText = name.substr(bracket + 1, name.size() - bracket - 2);
    name.resize(bracket);
  }
  // The most derived declaration of a name wins, as C# hides a base field.
  for (auto field = plan.fields.rbegin(); field != plan.fields.rend(); ++field) {
    if (field->name != name) continue;
    if (bracket != std::string::npos)
      return SetElementFieldOf(instance, *field, name, indexText,
                               dot == std::string::npos ? std::string() : path.substr(dot + 1),
                               value, resolve, error);
    if (dot == std::string::npos) {
      std::string why;
      // The writer gets a text of its own, so that its reason can be joined to the field name
      // afterwards.
      FieldWriter writer(resolve, &why);
      if (!writer.Set(instance, *field, value)) return Fail(error, name + ": " + why);
      return true;
    }
    if (field->kind != ScriptFieldKind::kNested || !field->nestedQualifies)
      return Fail(error, name + ": not a stored nested object");
    MonoObject* nested = nullptr;
    mono_field_get_value(instance, field->field, &nested);
    const ScriptClassPlan& nestedPlan = GetNestedPlan(*field);
    if (nested == nullptr) {
      nested = mono_object_new(mono_domain_get(), field->klass);
      if (nested == nullptr) return Fail(error, name + ": cannot make the nested object");
      if (nestedPlan.constructor != nullptr) {
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(nestedPlan.constructor, nested, nullptr, &thrown);
        if (thrown != nullptr)
          return Fail(error, name + ": the nested object's constructor raised");
      }
      // Stored before the inner field is set, so the new object stays in place even if the rest of
      // the path then fails. Later assignments to the same object find it and keep the values
      // already set.
      mono_field_set_value(instance, field->field, nested);
    }
    if (!SetFieldOf(nested, nestedPlan, path.substr(dot + 1), value, resolve, error)) {
      *error = name + "." + *error;
      return false;
    }
    return true;
  }
  return Fail(error, std::string("class ") + mono_class_get_name(plan.klass) +
                         " has no stored field " + name);
}

}  // namespace

bool SetScriptField(MonoBehaviour& behaviour, const std::string& assignment,
                    const ScriptReferenceResolver& resolve, std::string* error) {
  // Splits at the first equals sign, so a string value may contain more of them. An empty value is
  // allowed, an empty field name is not.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0)
    return Fail(error, "expected field=value, not " + assignment);
  MonoObject* instance = behaviour.GetInstance();
  // Both are needed: the instance receives the values and the class supplies the plan.
  if (instance == nullptr || behaviour.GetClass() == nullptr)
    return Fail(error, "the behaviour has no script instance");
  return SetFieldOf(instance, GetScriptClassPlan(behaviour.GetClass()),
                    assignment.substr(0, equals), assignment.substr(equals + 1), resolve, error);
}
