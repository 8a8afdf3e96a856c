// AudioListener (class 81): the ear of the scene. Its scene object's position, velocity and
// orientation become the kit's listener, and the script filters on its scene object process
// everything the game plays (they sit on the master channel group).
#pragma once

#include "audio/AudioBehaviour.h"
#include "containers/LinkedList.h"
#include "math/Vector3f.h"

class AudioListener : public AudioBehaviour {
  DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, 81)
 public:
  AudioListener(MemoryLabel label, ObjectCreationMode mode);
  ~AudioListener() override;

  // Frame and fixed-step updates: the 3D update runs in the one the update step chose (chosen
  // once, at the first update: the fixed step under a Rigidbody, else the frame).
  void Update() override;
  void FixedUpdate() override;
  // Remembers the position, joins the manager's listeners and rebuilds the filter chain.
  void AddToManager() override;
  void RemoveFromManager() override;

  // Moves the script filters of the scene object's components, in component order, onto the
  // master channel group; a failed removal is logged and the chain goes on.
  void ApplyFilters();
  void Update3DAttributes();

  const Vector3f& GetLastPosition() const { return m_LastPosition; }
  int GetUpdateStep() const { return m_UpdateStep; }
  ListNode<AudioListener>& GetListNode() { return m_Node; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  Vector3f m_LastPosition = Vector3f(0, 0, 0);
  int m_UpdateStep = 0;
  ListNode<AudioListener> m_Node;
};
