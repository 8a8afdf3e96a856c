// Run-time copies of engine objects (the script API's instantiate, network instantiation). A
// scene object or one of its components is copied as its whole game object with every component
// and, through its Transform, every descendant; any other object is copied alone. Every source
// goes through the binary write pass into memory and is read back into a fresh object of its
// class; references between sources of one copy are then redirected to the copies, references
// to anything else stay. Main thread only.
#pragma once

#include <cstddef>

#include "baseclasses/Object.h"
#include "containers/dynamic_array.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "serialize/GenerateIDFunctor.h"

// Source instance id -> clone instance id, sorted ascending by source id with unique keys, under
// the SerializationTemp label. Lookups are binary searches.
class TempRemapTable {
 public:
  struct Pair {
    SInt32 first;   // source instance id
    SInt32 second;  // clone instance id
    bool operator==(const Pair& other) const = default;
  };
  typedef const Pair* const_iterator;

  TempRemapTable();

  void Reserve(size_t pairCount) { m_Pairs.reserve(pairCount); }
  // Inserts at the lower bound of the source id; false (nothing changed) when it is present.
  bool Insert(SInt32 sourceID, SInt32 cloneID);
  // Sorts by source id once more, as collection ends.
  void Sort();
  // The clone of the source id; false when the table has none.
  bool Find(SInt32 sourceID, SInt32* cloneID) const;

  size_t size() const { return m_Pairs.size(); }
  bool empty() const { return m_Pairs.empty(); }
  const_iterator begin() const { return m_Pairs.begin(); }
  const_iterator end() const { return m_Pairs.end(); }
  const Pair& operator[](size_t i) const { return m_Pairs[i]; }
  size_t capacity() const { return m_Pairs.capacity(); }
  MemoryLabel GetMemoryLabel() const { return m_Pairs.get_memory_label(); }

 private:
  dynamic_array<Pair> m_Pairs;
};

// The reference-remap functor of a copy: the clone id for a source id of the table, any other id
// (0 included) unchanged. Meta flags are ignored.
class RemapFunctorTempRemapTable : public GenerateIDFunctor {
 public:
  explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(&table) {}
  SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override;

 private:
  const TempRemapTable* m_Table;
};

// The copy of source (for a component: the cloned component), awoken and named with "(Clone)"
// appended; null for null or when nothing could be produced.
Object* CloneObject(Object* source);
// The same; before anything is awoken the copy's root Transform gets the world position, then
// the world rotation. An object that is not a scene object ignores the pose.
Object* CloneObjectWithPose(Object* source, const Vector3f& position, const Quaternionf& rotation);
// Copies, names and places like CloneObjectWithPose but awakes nothing: the clones stay in the
// caller's table (label SerializationTemp) until AwakeClonedObjects.
Object* CloneObjectImpl(Object* source, const Vector3f& position, const Quaternionf& rotation,
                        TempRemapTable& table);
// Clears the hide flags of every clone of the table and awakes them as created at run time, in
// the awake queue's class order and, within a class group, in ascending source id order.
void AwakeClonedObjects(const TempRemapTable& table);

// The steps, for tests and callers that need them on their own.
// Produces the clones of source's game object hierarchy (or of source alone) into the table.
void CollectAndProduceClones(Object& source, TempRemapTable& table);
// Copies the data of every source of the table into its clone and remaps the references; gives
// the clone of source (not awoken, not renamed).
Object* CopyAndRemapClonedData(Object& source, TempRemapTable& table);

// Registers the transfer passes of the object model's own classes (EditorExtension, NamedObject,
// GameObject, Component, Behaviour, Transform) where a class has none yet. Call once after the
// class registry started.
void RegisterCloneTransferFunctions();
