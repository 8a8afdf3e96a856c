#include "script/ScriptAudioFilters.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioManager.h"
#include "audiokit/DSP.h"
#include "core/Log.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Main thread only: which behaviour owns which filter.
std::unordered_map<MonoBehaviour*, std::unique_ptr<AudioCustomFilter>>& Filters() {
  static std::unordered_map<MonoBehaviour*, std::unique_ptr<AudioCustomFilter>> filters;
  return filters;
}

AudioCustomFilter* FilterOf(MonoBehaviour& behaviour, bool create) {
  auto found = Filters().find(&behaviour);
  if (found != Filters().end()) return found->second.get();
  if (!create || !behaviour.HasMethodIndex(kAudioFilterRead)) return nullptr;
  Korva::GameObject* object = behaviour.GetGameObjectPtr();
  if (!object || !object->IsActive()) return nullptr;
  auto inserted = Filters().emplace(&behaviour, std::make_unique<AudioCustomFilter>(&behaviour));
  return inserted.first->second.get();
}

AudioCustomFilter* ScriptFilter(Object& component, bool create) {
  MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
  return behaviour ? FilterOf(*behaviour, create) : nullptr;
}

void SetBypass(MonoBehaviour& behaviour, bool bypass) {
  AudioCustomFilter* filter = FilterOf(behaviour, !bypass);
  if (!filter) return;
  FMOD::DSP* dsp = bypass ? filter->GetDSP() : filter->GetOrCreateDSP();
  if (dsp) dsp->setBypass(bypass);
}

void DestroyFilter(MonoBehaviour& behaviour) { Filters().erase(&behaviour); }

// What a filtering thread keeps: its attachment to the runtime (made once, the first time it
// filters, and kept until the thread ends: no attach and detach for every block) and one pinned
// System.Single[] per block size, made the first time a size is seen (the moving collector never
// relocates a pinned array, and no array's length field is edited in place).
class FilterThread {
 public:
  ~FilterThread() {
    for (auto& entry : m_Arrays) mono_gchandle_free(entry.second.handle);
    if (m_Attached) DetachCurrentThreadFromMono();
  }
  bool Attach() {
    if (IsMainThread()) return true;
    if (!m_Attached) m_Attached = AttachCurrentThreadToMono(GetRootDomain()) != nullptr;
    return m_Attached;
  }
  MonoArray* Array(size_t count) {
    Pinned& entry = m_Arrays[count];
    if (!entry.array) {
      MonoDomain* domain = mono_domain_get();
      if (!domain) return nullptr;
      entry.array = mono_array_new(domain, mono_get_single_class(), uintptr_t(count));
      entry.handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(entry.array), true);
    }
    return entry.array;
  }

 private:
  struct Pinned {
    MonoArray* array = nullptr;
    uint32_t handle = 0;
  };
  bool m_Attached = false;
  std::unordered_map<size_t, Pinned> m_Arrays;
};

FilterThread& ThisFilterThread() {
  thread_local FilterThread state;
  return state;
}

// A script clip's managed method of that name taking one argument, or null.
MonoMethod* ClipMethod(AudioClip& clip, const char* name, MonoObject** wrapper) {
  *wrapper = GetCachedScriptingObject(&clip);
  if (!*wrapper) return nullptr;
  return mono_class_get_method_from_name(mono_object_get_class(*wrapper), name, 1);
}

// The kit asks a script clip for samples (on the thread updating the kit): the clip's reader
// callback fills a managed array of exactly count floats, which is copied into the kit's buffer.
bool ReadClip(AudioClip& clip, float* samples, int count) {
  FilterThread& thread = ThisFilterThread();
  if (count <= 0 || !thread.Attach()) return false;
  MonoObject* wrapper = nullptr;
  MonoMethod* method = ClipMethod(clip, "InvokePCMReaderCallback_Internal", &wrapper);
  if (!method) return false;
  MonoArray* array = thread.Array(size_t(count));
  if (!array) return false;
  float* elements = mono_array_addr(array, float, 0);
  std::memset(elements, 0, size_t(count) * sizeof(float));
  void* arguments[] = {array};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, wrapper, arguments, &thrown);
  if (thrown) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), clip.GetInstanceID());
    return false;
  }
  std::memcpy(samples, elements, size_t(count) * sizeof(float));
  return true;
}

void SetClipPosition(AudioClip& clip, int position) {
  if (!ThisFilterThread().Attach()) return;
  MonoObject* wrapper = nullptr;
  MonoMethod* method = ClipMethod(clip, "InvokePCMSetPositionCallback_Internal", &wrapper);
  if (!method) return;
  void* arguments[] = {&position};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, wrapper, arguments, &thrown);
  if (thrown) LogMonoException(reinterpret_cast<MonoException*>(thrown), clip.GetInstanceID());
}

bool Process(Behaviour& owner, float* samples, int count, int channels) {
  MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(owner);
  MonoMethod* method = behaviour.GetCachedMethod(kAudioFilterRead);
  FilterThread& thread = ThisFilterThread();
  if (!method || count <= 0 || !thread.Attach()) return false;
  MonoObject* instance = behaviour.GetInstance();
  if (!instance) return false;
  MonoArray* array = thread.Array(size_t(count));
  if (!array) return false;
  float* elements = mono_array_addr(array, float, 0);
  std::memcpy(elements, samples, size_t(count) * sizeof(float));
  void* arguments[] = {array, &channels};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, instance, arguments, &thrown);
  if (thrown) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour.GetInstanceID());
    return false;
  }
  std::memcpy(samples, elements, size_t(count) * sizeof(float));
  return true;
}

}  // namespace

void InstallScriptAudioFilters() {
  ScriptBehaviourServices services = GetScriptBehaviourServices();
  services.setAudioFilterBypass = &SetBypass;
  services.destroyAudioFilter = &DestroyFilter;
  SetScriptBehaviourServices(services);
  AudioManager::SetScriptFilterFunction(&ScriptFilter);
  AudioCustomFilter::SetProcessFunction(&Process);
  AudioClipScriptHooks clipHooks;
  clipHooks.read = &ReadClip;
  clipHooks.setPosition = &SetClipPosition;
  AudioClip::SetScriptHooks(clipHooks);
}

int GetScriptAudioFilterCount() { return int(Filters().size()); }
