/*
 * Reports the listener's position, motion and orientation to the audio manager and puts the script
 * filters of its scene object on the master group. AddToManager records a starting position, joins
 * the manager and applies the filters; after that, either Update or FixedUpdate sends the
 * attributes, depending on the step chosen for the object. Each report measures velocity from the
 * position saved by the one before.
 */
#include "audio/AudioListener.h"

#include "audio/AudioCustomFilter.h"
#include "audio/AudioManager.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(AudioListener, false)

namespace {

constexpr LogSite kListenerSite = {"Runtime/Audio/AudioListener.cpp", 0};

FMOD_VECTOR ListenerToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }

}  // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_Node(this) {}

AudioListener::~AudioListener() { m_Node.RemoveFromList(); }

void AudioListener::AddToManager() {
  // Without this, the first velocity would be measured from an old position, and the listener
  // would seem to leap.
  if (Transform* transform = QueryComponent<Transform>()) m_LastPosition = transform->GetPosition();
  if (AudioManager* manager = GetAudioManagerPtr()) manager->AddListener(*this);
  ApplyFilters();
}

void AudioListener::RemoveFromManager() {
  // If the manager is already gone, the node still has to leave its list.
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveListener(*this);
  else
    m_Node.RemoveFromList();
}

void AudioListener::Update() {
  // Zero means not chosen yet; the choice is then kept. Value 2 reports from Update and 1 from
  // FixedUpdate, so a listener does not report from both.
  if (m_UpdateStep == 0 && GetGameObjectPtr())
    m_UpdateStep = AudioManager::SelectUpdateStep(GetGameObject());
  if (m_UpdateStep == 2) Update3DAttributes();
}

void AudioListener::FixedUpdate() {
  if (m_UpdateStep == 0 && GetGameObjectPtr())
    m_UpdateStep = AudioManager::SelectUpdateStep(GetGameObject());
  if (m_UpdateStep == 1) Update3DAttributes();
}

void AudioListener::Update3DAttributes() {
  Transform* transform = QueryComponent<Transform>();
  AudioManager* manager = GetAudioManagerPtr();
  if (!transform || !manager) return;
  const Vector3f position = transform->GetPosition();
  const TimeManager* time = GetTimeManagerPtr();
  const float inverseDelta = time ? time->GetInvDeltaTime() : 1.0f;
  // Distance moved times the inverse time step: 0.5 units at an inverse of 50 gives 25 units per
  // second. Without a time manager the factor is 1.
  const Vector3f velocity = (position - m_LastPosition) * inverseDelta;
  const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0, 1, 0)));
  const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1)));
  manager->SetListenerAttributes(ListenerToKit(position), ListenerToKit(velocity),
                                 ListenerToKit(up), ListenerToKit(forward));
  m_LastPosition = position;
}

// Can be called again whenever a component is added. Without a manager, master group, script
// filter function or scene object it does nothing.
void AudioListener::ApplyFilters() {
  AudioManager* manager = GetAudioManagerPtr();
  AudioManager::ScriptFilterFunction* scriptFilter = AudioManager::GetScriptFilterFunction();
  Korva::GameObject* object = GetGameObjectPtr();
  if (!manager || !manager->GetMasterGroup() || !scriptFilter || !object) return;
  for (int i = 0; i < object->GetComponentCount(); ++i) {
    AudioCustomFilter* filter = scriptFilter(object->GetComponentAtIndex(i), true);
    FMOD::DSP* dsp = filter ? filter->GetOrCreateDSP() : nullptr;
    if (!dsp) continue;
    // On a repeated call the DSP may already sit in a chain, so it is taken out before it is added
    // again. A failure is logged and the DSP is still added.
    FMOD_RESULT result = dsp->remove();
    if (result != FMOD_OK) LogAt(kLogModeError, FMOD_ErrorString(result), kListenerSite);
    manager->GetMasterGroup()->addDSP(dsp);
  }
}
