/*
 * Turns changes of active-and-enabled into calls to add or remove the behaviour, with SetEnabled,
 * AwakeFromLoad and Deactivate all passing through UpdateEnabledState.
 */
#include "baseclasses/Behaviour.h"

IMPLEMENT_OBJECT_CLASS(Behaviour, true)

void Behaviour::SetEnabled(bool value) {
  if (value == GetEnabled()) return;
  m_Enabled = value ? 1 : 0;
  UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active) {
  const bool wanted = active && GetEnabled();
  if (wanted == IsAddedToManager()) return;
  // Stored before the virtual call, so a nested UpdateEnabledState sees the new state and returns.
  m_IsAdded = wanted ? 1 : 0;
  if (wanted)
    AddToManager();
  else
    RemoveFromManager();
}

void Behaviour::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int mode) {
  Super::Deactivate(mode);
  UpdateEnabledState(false);
}
