// Curve binding: the identity of one animated value (CurveID), the set that numbers a clip
// family's curves densely, and their resolution to a concrete target — a Transform's local
// rotation, position or scale, a float or bool member of any component (found through its
// type tree's byte offsets), a script field (through the script host's hooks) or one value of a
// renderer's material property (through the hooks of the areas that own materials).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"

class Object;
class Transform;
class TypeTree;
namespace Korva {
class Component;
class GameObject;
}  // namespace Korva

// What a bound curve writes. For material kinds the stored word also carries the property name
// id (bits 4 to 23) and the component (bits 28 to 31).
enum BoundCurveKind : UInt32 {
  kBindNone = 0,
  kBindFloat = 1,
  kBindTransformRotation = 2,
  kBindTransformPosition = 3,
  kBindTransformScale = 4,
  kBindFloatToBool = 5,
  kBindMaterialFloat = 6,
  kBindMaterialColor = 7,
  kBindMaterialTextureTransform = 8,  // the third texture-transform value beside scale and offset
  kBindMaterialScaleOffset = 9,       // component 0/1 scale x/y, 2/3 offset x/y
};

inline UInt32 BoundKindOf(UInt32 word) { return word & 0xF; }
inline int BoundPropertyID(UInt32 word) { return static_cast<int>((word >> 4) & 0xFFFFF); }
inline int BoundComponent(UInt32 word) { return static_cast<int>(word >> 28); }
inline UInt32 MakeMaterialKindWord(int propertyID, int component, UInt32 kind) {
  return (static_cast<UInt32>(propertyID) << 4) | (static_cast<UInt32>(component) << 28) | kind;
}

// The System V symbol hash over bytes read as signed (bytes from 0x80 add a negative amount).
UInt32 AnimationStringHash(const char* text);
// hash(path) ^ hash(attribute) ^ classID, with 0 and 1 (reserved by the curve set) turned to 2.
UInt32 CurveHash(const std::string& path, const std::string& attribute, int classID);

struct CurveID {
  std::string path;
  int classID = 0;
  std::string attribute;
  SInt32 script = 0;  // the script asset's instance id for script members, else 0
  UInt32 hash = 0;
  int index = -1;  // the curve number; no part of the identity

  bool operator==(const CurveID& other) const {
    return hash == other.hash && classID == other.classID && path == other.path &&
           attribute == other.attribute && script == other.script;
  }
};

// The distinct curves of a component's clips, numbered densely in first-insertion order.
// Open addressing over the ids' hashes (slots hold a hash and an entry number, so an empty set
// prepared for many ids stays cheap to make); hash 0 marks a free slot and 1 a removed one.
class CurveIDSet {
 public:
  explicit CurveIDSet(int expected = 1024);
  // The number of the id: the existing one, or the next free number for a new id.
  int Insert(const CurveID& id);
  // The stored id equal to this one, or null.
  CurveID* Find(const CurveID& id);
  void Remove(CurveID& stored);
  int Size() const { return m_Count; }
  // Stored ids in insertion order.
  template <class F>
  void ForEach(F&& f) {
    for (CurveID& id : m_Entries)
      if (id.hash > 1) f(id);
  }

 private:
  struct Slot {
    UInt32 hash = 0;
    int entry = -1;
  };
  size_t Probe(const CurveID& id, bool* found) const;
  void Grow();
  std::vector<Slot> m_Slots;
  std::vector<CurveID> m_Entries;
  int m_Count = 0;
  int m_Used = 0;  // live and removed slots
};

// One resolved curve. Transform kinds keep the transform in component; member kinds the address
// of the member (or, for script members, the script host's field record); material kinds the
// index of their MaterialTarget.
struct BoundCurve {
  void* target = nullptr;
  UInt32 kind = kBindNone;
  UInt32 stateMask = 0;
  Object* component = nullptr;
  bool scriptMember = false;
};

// A (material index, renderer) pair that material curves write to.
struct MaterialTarget {
  int materialIndex = 0;
  Korva::Component* renderer = nullptr;
  bool operator==(const MaterialTarget& other) const {
    return materialIndex == other.materialIndex && renderer == other.renderer;
  }
};

// What binding needs of the areas above animation; empty slots make those curves fail to bind
// (and writes to them do nothing).
struct AnimationBindingHooks {
  // The script component on the scene object whose script class is the script's class or
  // derives from it, or null.
  Korva::Component* (*findScriptComponent)(Korva::GameObject& gameObject,
                                           SInt32 scriptID) = nullptr;
  // Resolves a dotted member path on a script component's class to a field record that stays
  // valid for the process; the kind is kBindFloat or kBindFloatToBool. False when unusable.
  bool (*resolveScriptMember)(Korva::Component& behaviour, const char* attribute, void** record,
                              UInt32* kind) = nullptr;
  // Writes a value into the script component's managed instance, looking the instance and the
  // field's offset up at the time of the write (the collector moves objects).
  void (*writeScriptMember)(Korva::Component& behaviour, void* record, UInt32 kind,
                            float value) = nullptr;
  // Shader property names to ids (the low 20 bits are kept).
  int (*propertyNameToID)(const char* name) = nullptr;
  int (*materialCount)(Korva::Component& renderer) = nullptr;
  // Writes one value with the setter of the kind word into the renderer's own copy of the
  // material at the index.
  void (*setMaterialValue)(Korva::Component& renderer, int materialIndex, UInt32 kindWord,
                           float value) = nullptr;
};
void SetAnimationBindingHooks(const AnimationBindingHooks& hooks);
const AnimationBindingHooks& GetAnimationBindingHooks();

// A material curve's attribute: "[index]." prefix, property name, then ".r/.x" and friends.
struct MaterialAttribute {
  int materialIndex = 0;
  std::string property;
  UInt32 kind = kBindNone;
  int component = 0;
};
// False for an attribute that cannot name a material value (a bracket without a dot, a
// negative or malformed index, an unknown component letter).
bool ParseMaterialAttribute(const std::string& attribute, MaterialAttribute& out);

class AnimationBinder {
 public:
  typedef std::vector<BoundCurve> BoundCurves;
  typedef std::vector<MaterialTarget> MaterialTargets;
  typedef std::vector<Transform*> AffectedTransforms;

  ~AnimationBinder();

  // Resolves every id of the set below root: entries of bound (indexed by the ids' numbers);
  // ids that fail are removed and the rest renumbered densely. Fills the topmost animated
  // transforms and the transform channel mask (1 position, 2 rotation, 8 scale).
  void BindCurves(CurveIDSet& set, Transform& root, BoundCurves& bound, MaterialTargets& materials,
                  AffectedTransforms& affected, int& channels);
  // One curve on its own; material kinds keep their material index in target.
  bool BindCurve(const CurveID& id, Transform& root, BoundCurve& out);
  bool ResolveTarget(int classID, Korva::Component& component, const std::string& attribute,
                     BoundCurve& out);
  // The component a curve of the class names on the scene object.
  static Korva::Component* FindComponent(Korva::GameObject& gameObject, const CurveID& id);

  size_t CachedTypeTreeCount() const { return m_TypeTrees.size(); }
  void ClearCache();

 private:
  const TypeTree& TypeTreeOf(Korva::Component& component);
  std::map<int, TypeTree*> m_TypeTrees;
};

// The process-wide binder with its type tree cache.
AnimationBinder& GetAnimationBinder();
