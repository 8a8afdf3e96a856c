/*
 * Walks managed classes and has the runtime compile their methods ahead of the first call. The
 * first run covers the script assemblies' non-behaviour classes by scanning their type tables, and
 * each run then takes the classes of the loaded scripts. Both paths end in CompileClass, which
 * climbs the base chain and descends into nested classes. The set of finished classes is shared by
 * all of them, so repeated calls only pay for new classes.
 */
#include "script/ScriptPrecompiler.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/blob.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/row-indexes.h>

#include <vector>

#include "baseclasses/Object.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"

namespace {

constexpr uint32_t kTypeDefToken = 0x02000000, kMethodDefToken = 0x06000000;

// A method of IL (not abstract, not native).
bool HasILBody(MonoMethod* method) {
  uint32_t implementation = 0;
  const uint32_t flags = mono_method_get_flags(method, &implementation);
  if ((flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL)) != 0) return false;
  if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0) return false;
  // Methods that the runtime supplies itself, such as a delegate's Invoke, carry another code type
  // and are refused here.
  return (implementation & MONO_METHOD_IMPL_ATTR_CODE_TYPE_MASK) == MONO_METHOD_IMPL_ATTR_IL;
}

}  // namespace

ScriptPrecompiler& ScriptPrecompiler::Get() {
  static ScriptPrecompiler precompiler;
  return precompiler;
}

// The runtime compiles only instances of generic classes and methods: a definition's own methods
// cannot be compiled (and asking stops the runtime).
const std::unordered_set<uint32_t>& ScriptPrecompiler::GenericDefinitions(MonoImage* image) {
  auto [entry, added] = m_GenericDefinitions.try_emplace(image);
  if (!added) return entry->second;
  const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_GENERICPARAM);
  const int rows = table != nullptr ? mono_table_info_get_rows(table) : 0;
  // The owner column packs a table choice into its low bit and a row number above it: 10 is type
  // row 5, token 0x02000005, and 11 is method row 5, token 0x06000005. A definition with two
  // parameters has two rows, which the set folds into one token.
  for (int row = 0; row < rows; ++row) {
    const uint32_t owner = mono_metadata_decode_row_col(table, row, MONO_GENERICPARAM_OWNER);
    const uint32_t index = owner >> MONO_TYPEORMETHOD_BITS;
    entry->second.insert(((owner & MONO_TYPEORMETHOD_MASK) == MONO_TYPEORMETHOD_METHOD
                              ? kMethodDefToken
                              : kTypeDefToken) |
                         index);
  }
  return entry->second;
}

int ScriptPrecompiler::CompileClass(MonoClass* klass, MonoClass* stop) {
  int compiled = 0;
  for (MonoClass* current = klass; current != nullptr && current != stop;
       current = mono_class_get_parent(current)) {
    // The class is marked before its methods are compiled, and generic definitions are marked too.
    if (!m_Done.insert(current).second) break;  // its bases were done with it
    const std::unordered_set<uint32_t>& generic = GenericDefinitions(mono_class_get_image(current));
    // An instance (a base class of int) shares its definition's token and has code of its own.
    const bool instance = mono_type_get_type(mono_class_get_type(current)) == MONO_TYPE_GENERICINST;
    // Skips the definition's methods and nested classes, but the loop still moves on to its base.
    if (!instance && generic.count(mono_class_get_type_token(current)) != 0) continue;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(current, &iterator)) {
      if (!HasILBody(method) || generic.count(mono_method_get_token(method)) != 0) continue;
      // A method that yields no code is left out of the count and the walk goes on.
      if (mono_compile_method(method) != nullptr) ++compiled;
    }
    void* nestedIterator = nullptr;
    // With no stop class, a nested class is followed through all its bases.
    while (MonoClass* nested = mono_class_get_nested_types(current, &nestedIterator))
      compiled += CompileClass(nested, nullptr);
  }
  return compiled;
}

int ScriptPrecompiler::CompileSharedClasses(MonoManager& manager, MonoClass* behaviour) {
  int compiled = 0;
  for (int index = 0; index < manager.GetAssemblyCount(); ++index) {
    MonoImage* image = manager.GetAssemblyImage(index);
    if (image == nullptr) continue;
    const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    const int rows = table != nullptr ? mono_table_info_get_rows(table) : 0;
    // Metadata tokens count rows from 1, unlike the zero-based rows of the table decoder.
    for (int row = 1; row <= rows; ++row) {
      MonoClass* klass = mono_class_get(image, kTypeDefToken | static_cast<uint32_t>(row));
      if (klass == nullptr) continue;
      MonoClass* outermost = klass;
      while (MonoClass* outer = mono_class_get_nesting_type(outermost)) outermost = outer;
      // Judged by the outermost class, so a coroutine class nested in a behaviour is left to the
      // pass over that behaviour's script.
      if (behaviour != nullptr && mono_class_is_subclass_of(outermost, behaviour, 0)) continue;
      compiled += CompileClass(klass, behaviour);
    }
  }
  return compiled;
}

int ScriptPrecompiler::CompileLoadedScripts() {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr) return 0;
  MonoClass* stop = manager->GetCommonClasses().monoBehaviour;
  int compiled = 0;
  // Set only once a manager exists, so a call made too early does not use up the shared pass.
  if (!m_SharedDone) {
    m_SharedDone = true;
    compiled += CompileSharedClasses(*manager, stop);
  }
  std::vector<Object*> scripts;
  Object::FindObjectsOfType(MonoScript::kClassID, &scripts, true);
  for (Object* object : scripts) {
    auto* script = static_cast<MonoScript*>(object);
    // A script read on the loading thread finds its class at its first use.
    if (script->GetScriptType() == kScriptTypeNotInitialized) script->ResolveScriptClass();
    // A script whose class could not be found is passed over.
    if (MonoClass* klass = script->GetClass()) compiled += CompileClass(klass, stop);
  }
  return compiled;
}
