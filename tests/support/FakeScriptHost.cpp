/*
 * Runs table-driven scripts as behaviours and imitates the garbage-collector handles that tie
 * native objects to script wrappers. AddFakeScriptBehaviour builds a behaviour; the managers then
 * reach its script through the frame callbacks, and messages reach it through the two static
 * handlers, which look up the message name in the script's method set. Awakenings, deactivations
 * and handled messages also go to CallTrace, so tests can check their order. The host keeps
 * handles, wrappers and the set of collected wrappers apart, and a handle is resolved against that
 * set when it is read.
 */
#include "FakeScriptHost.h"

#include "CallTrace.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageHandler.h"

namespace {
// Shared by all behaviours and not owned here; the list must outlive its use by AddToManager or be
// reset to null.
List<Behaviour>* g_GUIHandlerList = nullptr;
}  // namespace

FakeMonoBehaviour::FakeMonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_GUINode(this) {}

void FakeMonoBehaviour::SetGUIHandlerList(List<Behaviour>* list) { g_GUIHandlerList = list; }

void FakeMonoBehaviour::AddToManager() {
  // Without a script there are no callbacks to join for, so a script set later takes effect only
  // at the next call.
  if (m_Script == nullptr) return;
  const int order = m_Script->executionOrder;
  if (m_Script->update) GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
  if (m_Script->fixedUpdate) GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
  if (m_Script->lateUpdate) GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
  if (m_Script->onGUI && g_GUIHandlerList != nullptr) g_GUIHandlerList->push_back(m_GUINode);
}

void FakeMonoBehaviour::RemoveFromManager() {
  // All four nodes are unlinked whatever the script has now, so a script changed since
  // AddToManager leaves no node behind in a list.
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
  m_GUINode.RemoveFromList();
}

void FakeMonoBehaviour::RegisterClass() {
  // The base class is named as parent below, so it is registered first, but only if nothing has
  // done so already.
  if (Object::GetClassInfo(Super::GetClassIDStatic()) == nullptr) Super::RegisterClass();
  Object::RegisterClassInfo(kClassID, Super::GetClassIDStatic(), GetClassStringStatic(),
                            static_cast<int>(sizeof(FakeMonoBehaviour)), &Produce, false);
}

Object* FakeMonoBehaviour::Produce(MemoryLabel label, ObjectCreationMode mode) {
  return ObjectProducer<FakeMonoBehaviour, false>::Produce(label, mode);
}

void FakeMonoBehaviour::InitializeClass() {
  RegisterAllMessagesCallback(kClassID, &HandleNotifyMessage, &CanHandleNotifyMessage);
}

bool FakeMonoBehaviour::HasMethod(int messageID) const {
  if (m_Script == nullptr || messageID < 0) return false;
  const MessageHandler& handler = GetMessageHandler();
  // The number indexes the handler's message table, so it is checked against both ends before the
  // name is looked up.
  if (messageID >= handler.GetMessageCount()) return false;
  return m_Script->messageMethods.count(handler.GetMessageName(messageID)) != 0;
}

void FakeMonoBehaviour::HandleNotifyMessage(Object* receiver, int messageID, MessageData& data) {
  // The cast is unchecked: the handler may only be registered for class 114 while that class is
  // FakeMonoBehaviour.
  auto* behaviour = static_cast<FakeMonoBehaviour*>(receiver);
  if (!behaviour->HasScriptInstance() || !behaviour->HasMethod(messageID)) return;
  const MessageIdentifier& message = GetMessageHandler().GetMessageRecord(messageID);
  // A disabled behaviour still gets messages, except those whose options carry
  // kDontSendToDisabled.
  if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled))
    return;
  // Stored and traced before onMessage runs, so the callback already finds its own message in
  // GetReceived.
  behaviour->m_Received.push_back({message.messageName, data});
  CallTrace::Record(behaviour->m_Script->name + "." + message.messageName);
  if (behaviour->m_Script->onMessage)
    behaviour->m_Script->onMessage(*behaviour, message.messageName);
}

bool FakeMonoBehaviour::CanHandleNotifyMessage(Object* receiver, int messageID, MessageData&) {
  auto* behaviour = static_cast<FakeMonoBehaviour*>(receiver);
  // Ignores the enabled state, so this can be true for a disabled behaviour whose message
  // HandleNotifyMessage then discards.
  return behaviour->HasScriptInstance() && behaviour->HasMethod(messageID);
}

UInt32 FakeMonoBehaviour::GetSupportedMessages() {
  if (!HasScriptInstance()) return 0;
  UInt32 mask = 0;
  if (HasMethod(kOnCollisionStay.messageID)) mask |= Korva::kSupportsCollisionStay;
  // Enter and exit share one bit: a script with only the exit method still sets it.
  if (HasMethod(kOnCollisionEnter.messageID) || HasMethod(kOnCollisionExit.messageID))
    mask |= Korva::kSupportsCollisionEnterExit;
  if (HasMethod(kOnWillRenderObject.messageID)) mask |= Korva::kSupportsWillRenderObject;
  return mask;
}

void FakeMonoBehaviour::AwakeFromLoad(int mode) {
  // The base class goes first, so anything it traces or starts comes before this behaviour's own
  // record.
  Super::AwakeFromLoad(mode);
  m_AwakeModes.push_back(mode);
  // A script named Mover awoken with mode 3 gives "Awake Mover 3"; without a script the name is a
  // question mark.
  CallTrace::Record("Awake " + (m_Script ? m_Script->name : std::string("?")) + " " +
                    std::to_string(mode));
}

void FakeMonoBehaviour::Deactivate(int mode) {
  Super::Deactivate(mode);
  CallTrace::Record("Deactivate " + (m_Script ? m_Script->name : std::string("?")) + " " +
                    std::to_string(mode));
}

void FakeMonoBehaviour::CallUpdate() {
  // Calling an empty std::function would throw, so the callback is tested as well as the script.
  if (m_Script && m_Script->update) m_Script->update(*this);
}
void FakeMonoBehaviour::CallFixedUpdate() {
  if (m_Script && m_Script->fixedUpdate) m_Script->fixedUpdate(*this);
}
void FakeMonoBehaviour::CallLateUpdate() {
  if (m_Script && m_Script->lateUpdate) m_Script->lateUpdate(*this);
}
void FakeMonoBehaviour::CallOnGUI() {
  if (m_Script && m_Script->onGUI) m_Script->onGUI(*this);
}

// ---------------------------------------------------------------------------------------------

FakeScriptHost::FakeScriptHost() : m_Previous(GetScriptingHandleHost()) {
  // The previous host was read in the initialiser, before this replaces it; nested hosts must
  // therefore end in reverse order.
  SetScriptingHandleHost(this);
}

FakeScriptHost::~FakeScriptHost() {
  SetScriptingHandleHost(m_Previous);
  // Frees collected wrappers too, so no wrapper pointer may be used after the host is gone.
  for (Wrapper* wrapper : m_Wrappers) delete wrapper;
}

void FakeScriptHost::RegisterClasses() {
  Object::ReplaceClassCallbacks(FakeMonoBehaviour::kClassID, &FakeMonoBehaviour::RegisterClass,
                                &FakeMonoBehaviour::InitializeClass, nullptr);
}

void* FakeScriptHost::NewWrapper(Object* nativeObject) {
  // Wrappers stay allocated until the host ends. Collected ones are remembered by address, and a
  // freed address could be reused by a new wrapper, which would then look collected.
  m_Wrappers.push_back(new Wrapper{nativeObject, false});
  return m_Wrappers.back();
}

FakeScriptHost::Wrapper* FakeScriptHost::GetWrapper(void* wrapper) {
  return static_cast<Wrapper*>(wrapper);
}

bool FakeScriptHost::IsCollected(void* wrapper) const { return m_Collected.count(wrapper) != 0; }

void FakeScriptHost::CollectGarbage() {
  // Gathers the targets of strong handles first, then marks each wrapper that is neither held nor
  // referenced by scripts. A wrapper with only a weak handle is marked; the handle's entry stays
  // in the table and is still counted by CountHandles.
  std::set<void*> held;
  for (const auto& [id, handle] : m_Handles)
    if (handle.strong) held.insert(handle.target);
  for (Wrapper* wrapper : m_Wrappers)
    if (!wrapper->referencedByScripts && held.count(wrapper) == 0) m_Collected.insert(wrapper);
}

int FakeScriptHost::CountHandles(bool strong) const {
  int count = 0;
  for (const auto& [id, handle] : m_Handles) count += handle.strong == strong;
  return count;
}

UInt32 FakeScriptHost::CreateStrongHandle(void* wrapper, bool) {
  // Numbers start at 1 and freed ones are not handed out again: after handles 1 and 2, freeing 1
  // makes the next one 3.
  m_Handles[m_NextHandle] = {wrapper, true};
  return m_NextHandle++;
}

UInt32 FakeScriptHost::CreateWeakHandle(void* wrapper, bool) {
  m_Handles[m_NextHandle] = {wrapper, false};
  return m_NextHandle++;
}

void* FakeScriptHost::GetHandleTarget(UInt32 handle) {
  auto found = m_Handles.find(handle);
  // Freed or unknown handles and collected targets all give null.
  if (found == m_Handles.end() || IsCollected(found->second.target)) return nullptr;
  return found->second.target;
}

// Dropping the last strong handle does not collect the wrapper; that waits for the next
// CollectGarbage.
void FakeScriptHost::FreeHandle(UInt32 handle) { m_Handles.erase(handle); }

void FakeScriptHost::SetWrapperNativePointer(void* wrapper, Object* object) {
  if (wrapper != nullptr) GetWrapper(wrapper)->nativeObject = object;
}

FakeMonoBehaviour& AddFakeScriptBehaviour(Korva::GameObject& gameObject, const FakeScript& script) {
  auto* behaviour = static_cast<FakeMonoBehaviour*>(Object::CreateObjectOfClass(
      FakeMonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  behaviour->Reset();
  // The script must be set before the awakening, since AddToManager joins no list without one, and
  // before UpdateSupportedMessages, since the mask is 0 without one.
  behaviour->SetScript(&script);
  gameObject.AttachComponent(*behaviour);
  behaviour->AwakeFromLoad(kAwakeCreatedAtRuntime | kAwakeActivate);
  gameObject.UpdateSupportedMessages();
  return *behaviour;
}
