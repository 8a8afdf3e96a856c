/*
 * Turns named animation curves into places to write values. CurveIDSet gives each distinct curve a
 * number through an open-addressed table, and BindCurves uses those numbers as indices into its
 * result array. For each id, BindCurve walks from the path to a scene object, then to a component,
 * and ResolveTarget picks a transform kind, a packed material word, a script record or a member
 * address. Curves that fail leave the set and the rest are renumbered, so ids and bound entries
 * stay in step. The hooks are process-wide and are read at binding time, so script and material
 * curves bind only once they are installed.
 */
#include "animation/AnimationBinder.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "baseclasses/GameObject.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

constexpr int kTransformClassID = 4;
constexpr int kMaterialClassID = 21;
constexpr int kRendererClassID = 25;
constexpr int kScriptClassID = 114;
// A UInt8 member flagged to be animated as a bool.
constexpr TransferMetaFlags kTreatIntegerAsBool = 256;

AnimationBindingHooks g_Hooks;

bool IsEmptyOrRemoved(UInt32 hash) { return hash <= 1; }

// The result is a power of two, which Probe needs for its mask, and at least twice the expected
// count: 1024 gives 2048 slots, 1025 gives 4096, and small counts give 16.
size_t SlotCountFor(int expected) {
  size_t count = 16;
  while (count < static_cast<size_t>(expected) * 2) count <<= 1;
  return count;
}

}  // namespace

void SetAnimationBindingHooks(const AnimationBindingHooks& hooks) { g_Hooks = hooks; }
const AnimationBindingHooks& GetAnimationBindingHooks() { return g_Hooks; }

// Each step shifts by four bits, adds the byte, then folds the top four bits into bits 4 to 7 and
// clears them, so at most 28 bits remain and the next shift loses none. "ab" gives 0x61, then
// 0x610 + 0x62 = 0x672.
UInt32 AnimationStringHash(const char* text) {
  UInt32 h = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    h = (h << 4) + static_cast<UInt32>(static_cast<SInt32>(static_cast<signed char>(*p)));
    const UInt32 g = h & 0xF0000000u;
    h ^= g;
    h ^= g >> 24;
  }
  return h;
}

// XOR ignores order, so swapping path and attribute gives the same hash. Equal hashes therefore
// prove nothing, and CurveID compares the full strings as well.
UInt32 CurveHash(const std::string& path, const std::string& attribute, int classID) {
  UInt32 hash = AnimationStringHash(path.c_str()) ^ AnimationStringHash(attribute.c_str()) ^
                static_cast<UInt32>(classID);
  return hash <= 1 ? 2 : hash;
}

// ---------------------------------------------------------------------------------------------
// CurveIDSet

CurveIDSet::CurveIDSet(int expected) : m_Slots(SlotCountFor(expected)) {
  m_Entries.reserve(static_cast<size_t>(expected));
}

// Linear probing that returns the slot of an equal id, or the slot where it should be inserted.
// The loop ends only at a free slot, so the table must never fill up; Insert keeps at least half
// of it free.
size_t CurveIDSet::Probe(const CurveID& id, bool* found) const {
  const size_t mask = m_Slots.size() - 1;
  size_t slot = id.hash & mask;
  size_t firstRemoved = SIZE_MAX;
  for (;;) {
    const Slot& stored = m_Slots[slot];
    if (stored.hash == 0) {
      *found = false;
      return firstRemoved != SIZE_MAX ? firstRemoved : slot;
    }
    if (stored.hash == 1) {
      // A removed slot is remembered for reuse, but the search goes on, because the id may still
      // be stored further along the chain.
      if (firstRemoved == SIZE_MAX) firstRemoved = slot;
    } else if (stored.hash == id.hash && m_Entries[static_cast<size_t>(stored.entry)] == id) {
      *found = true;
      return slot;
    }
    slot = (slot + 1) & mask;
  }
}

// Doubles the table and places the live slots again, dropping removed ones, so m_Used restarts
// from the live count. Entries don't move, so entry numbers and curve numbers stay the same.
void CurveIDSet::Grow() {
  std::vector<Slot> old;
  old.swap(m_Slots);
  m_Slots.resize(old.size() * 2);
  m_Used = 0;
  for (const Slot& slot : old) {
    if (IsEmptyOrRemoved(slot.hash)) continue;
    bool found = false;
    const size_t at = Probe(m_Entries[static_cast<size_t>(slot.entry)], &found);
    m_Slots[at] = slot;
    ++m_Used;
  }
}

int CurveIDSet::Insert(const CurveID& id) {
  KORVA_ASSERT(id.hash > 1);
  bool found = false;
  size_t at = Probe(id, &found);
  if (found) return m_Entries[static_cast<size_t>(m_Slots[at].entry)].index;
  // Removed slots count too, since they lengthen probe chains like live ones. With 16 slots, 8 of
  // them used, the next new id gives 18 > 16 and the table grows to 32.
  if ((m_Used + 1) * 2 > static_cast<int>(m_Slots.size())) {
    Grow();
    // The slot found before belongs to the old table, so it has to be looked up again.
    at = Probe(id, &found);
  }
  // A reused removed slot is already counted in m_Used.
  if (m_Slots[at].hash == 0) ++m_Used;
  m_Slots[at].hash = id.hash;
  m_Slots[at].entry = static_cast<int>(m_Entries.size());
  m_Entries.push_back(id);
  m_Entries.back().index = static_cast<int>(m_Entries.size()) - 1;
  ++m_Count;
  return m_Entries.back().index;
}

// The pointer leads into m_Entries, so a later Insert may invalidate it.
CurveID* CurveIDSet::Find(const CurveID& id) {
  bool found = false;
  const size_t at = Probe(id, &found);
  return found ? &m_Entries[static_cast<size_t>(m_Slots[at].entry)] : nullptr;
}

// Takes the stored entry itself, not an equal copy, because setting its hash to 1 is what makes
// ForEach skip it. The entry stays in the vector, so pointers to other entries remain valid.
void CurveIDSet::Remove(CurveID& stored) {
  KORVA_ASSERT(stored.hash > 1);
  bool found = false;
  const size_t at = Probe(stored, &found);
  KORVA_ASSERT(found);
  // Writing 0 here would end the probe chain early and hide ids that were placed beyond this slot.
  m_Slots[at].hash = 1;
  stored.hash = 1;
  --m_Count;
}

// ---------------------------------------------------------------------------------------------
// Material attributes

bool ParseMaterialAttribute(const std::string& attribute, MaterialAttribute& out) {
  out = MaterialAttribute();
  size_t begin = 0;
  if (!attribute.empty() && attribute[0] == '[') {
    const size_t dot = attribute.find('.');
    if (dot == std::string::npos) return false;
    // Only digits (and the closing bracket) may stand between the brackets: a negative index
    // would pass the material-count check and write outside the renderer's materials.
    const size_t close = attribute.find(']');
    // Refuses a missing bracket, one that comes after the first dot, and the empty "[]".
    if (close == std::string::npos || close > dot || close == 1) return false;
    long index = 0;
    for (size_t i = 1; i < close; ++i) {
      if (attribute[i] < '0' || attribute[i] > '9') return false;
      index = index * 10 + (attribute[i] - '0');
      if (index > 0x7FFFFFFF) return false;
    }
    out.materialIndex = static_cast<int>(index);
    begin = dot + 1;
  }
  const size_t dot = attribute.find('.', begin);
  // With no further dot the whole rest is the property name, bound as a single float.
  if (dot == std::string::npos) {
    out.property = attribute.substr(begin);
    out.kind = kBindMaterialFloat;
    return !out.property.empty();
  }
  out.property = attribute.substr(begin, dot - begin);
  if (out.property.empty() || dot + 1 >= attribute.size()) return false;
  const char letter = attribute[dot + 1];
  const bool alone = dot + 2 == attribute.size();
  const char last = attribute.back();
  // The first letter after the dot decides, and longer words are accepted. Only 'r' depends on
  // length: alone it is color component 0, otherwise the texture transform. For 's' and 'o' the
  // attribute's last character picks the axis, so "name.offset.y" gives component 3.
  switch (letter) {
    case 'r':
      if (alone) {
        out.kind = kBindMaterialColor;
        out.component = 0;
      } else {
        out.kind = kBindMaterialTextureTransform;
      }
      return true;
    case 'x':
      out.kind = kBindMaterialColor;
      out.component = 0;
      return true;
    case 'g':
    case 'y':
      out.kind = kBindMaterialColor;
      out.component = 1;
      return true;
    case 'b':
    case 'z':
      out.kind = kBindMaterialColor;
      out.component = 2;
      return true;
    case 'a':
    case 'w':
      out.kind = kBindMaterialColor;
      out.component = 3;
      return true;
    case 's':
      out.kind = kBindMaterialScaleOffset;
      out.component = last == 'x' ? 0 : 1;
      return true;
    case 'o':
      out.kind = kBindMaterialScaleOffset;
      out.component = last == 'x' ? 2 : 3;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// AnimationBinder

AnimationBinder::~AnimationBinder() { ClearCache(); }

// Ends the life of every tree reference handed out by TypeTreeOf. Bound curves survive it, as they
// hold addresses inside components and not pointers into trees.
void AnimationBinder::ClearCache() {
  for (auto& entry : m_TypeTrees) delete entry.second;
  m_TypeTrees.clear();
}

// Keyed by the component's own class: a curve naming a base class may meet several derived
// classes, and a member found in one derived layout says nothing about another's.
const TypeTree& AnimationBinder::TypeTreeOf(Korva::Component& component) {
  const int classID = component.GetClassIDVirtual();
  auto found = m_TypeTrees.find(classID);
  if (found != m_TypeTrees.end()) return *found->second;
  // Built from the first component met of this class and then reused for the others; the map owns
  // the tree until ClearCache.
  TypeTree* tree = new TypeTree();
  GenerateTypeTree(component, tree, 0);
  m_TypeTrees.emplace(classID, tree);
  return *tree;
}

// A material is reached through the renderer on the object, so class 21 looks up class 25 instead.
// Script curves need the script id as well, since class 114 alone doesn't say which script is
// meant.
Korva::Component* AnimationBinder::FindComponent(Korva::GameObject& gameObject, const CurveID& id) {
  if (id.classID == kMaterialClassID) return gameObject.QueryComponent(kRendererClassID);
  if (id.classID == kScriptClassID)
    return g_Hooks.findScriptComponent != nullptr
               ? g_Hooks.findScriptComponent(gameObject, id.script)
               : nullptr;
  if (id.classID == kTransformClassID) return gameObject.QueryComponentExact(kTransformClassID);
  return gameObject.QueryComponent(id.classID);
}

bool AnimationBinder::ResolveTarget(int classID, Korva::Component& component,
                                    const std::string& attribute, BoundCurve& out) {
  out = BoundCurve();
  out.component = &component;
  if (classID == kTransformClassID) {
    if (attribute == "m_LocalPosition") {
      out.kind = kBindTransformPosition;
    } else if (attribute == "m_LocalScale") {
      out.kind = kBindTransformScale;
    } else if (attribute == "m_LocalRotation") {
      out.kind = kBindTransformRotation;
    }
    // Other attributes of a transform fall through to the type tree lookup below.
    if (out.kind != kBindNone) {
      out.target = &component;
      return true;
    }
  }
  if (classID == kMaterialClassID) {
    MaterialAttribute parsed;
    if (!ParseMaterialAttribute(attribute, parsed) || g_Hooks.propertyNameToID == nullptr)
      return false;
    // The kind word keeps 20 bits of the id: an id that does not fit would name another
    // property when read back, so it does not bind.
    const int id = g_Hooks.propertyNameToID(parsed.property.c_str());
    if (id < 0 || id > 0xFFFFF) return false;
    // For id 5, component 1 and kind 7 the word is 0x50 | 0x10000000 | 7 = 0x10000057.
    out.kind = MakeMaterialKindWord(id, parsed.component, parsed.kind);
    // A number carried in the pointer field, not an address; BindCurves later replaces it with an
    // index into its material list.
    out.target = reinterpret_cast<void*>(static_cast<intptr_t>(parsed.materialIndex));
    return true;
  }
  if (classID == kScriptClassID) {
    // The write hook is required here too, so that no script curve binds without a way to write
    // its value.
    if (g_Hooks.resolveScriptMember == nullptr || g_Hooks.writeScriptMember == nullptr)
      return false;
    void* record = nullptr;
    UInt32 kind = kBindNone;
    if (!g_Hooks.resolveScriptMember(component, attribute.c_str(), &record, &kind)) return false;
    if (kind != kBindFloat && kind != kBindFloatToBool) return false;
    out.target = record;
    out.kind = kind;
    out.scriptMember = true;
    return true;
  }
  const TypeTree* node = TypeTreeOf(component).FindChild(attribute.c_str());
  // Only a leaf with a known offset can be written directly; a struct member has children and is
  // refused.
  if (node == nullptr || node->m_ByteOffset < 0 || !node->m_Children.empty()) return false;
  if (node->m_Type == "float" && node->m_ByteSize == 4) {
    out.kind = kBindFloat;
  } else if ((node->m_Type == "bool" ||
              (node->m_Type == "UInt8" && (node->m_MetaFlag & kTreatIntegerAsBool))) &&
             node->m_ByteSize == 1) {
    out.kind = kBindFloatToBool;
  } else {
    return false;
  }
  // Points into the component's own memory, so the curve must not be used after the component is
  // destroyed.
  out.target = reinterpret_cast<char*>(&component) + node->m_ByteOffset;
  return true;
}

namespace {

Korva::GameObject* TargetObject(Transform& root, const std::string& path, Transform** found) {
  Transform* transform = path.empty() ? &root : root.FindRelativeTransform(path.c_str());
  *found = transform;
  return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// Stops at the first marked transform on each branch, so only the topmost ones are listed: if A
// and its child B are both animated, only A is added.
void CollectAffected(Transform& transform, const std::unordered_set<Transform*>& marked,
                     AnimationBinder::AffectedTransforms& affected) {
  if (marked.count(&transform) != 0) {
    affected.push_back(&transform);
    return;
  }
  for (LazyPPtr<Transform>& link : transform) {
    Transform* child = link.Resolve();
    if (child != nullptr) CollectAffected(*child, marked, affected);
  }
}

int ChannelOf(UInt32 kind) {
  switch (kind) {
    case kBindTransformRotation:
      return 2;
    case kBindTransformPosition:
      return 1;
    case kBindTransformScale:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

bool AnimationBinder::BindCurve(const CurveID& id, Transform& root, BoundCurve& out) {
  out = BoundCurve();
  Transform* transform = nullptr;
  Korva::GameObject* gameObject = TargetObject(root, id.path, &transform);
  if (gameObject == nullptr) return false;
  Korva::Component* component = FindComponent(*gameObject, id);
  if (component == nullptr) return false;
  return ResolveTarget(id.classID, *component, id.attribute, out);
}

// On entry the ids must be numbered from 0 to Size() - 1, because those numbers index bound
// directly. The material list is appended to, and pairs already in it are reused, while bound,
// affected and channels start afresh.
void AnimationBinder::BindCurves(CurveIDSet& set, Transform& root, BoundCurves& bound,
                                 MaterialTargets& materials, AffectedTransforms& affected,
                                 int& channels) {
  bound.assign(static_cast<size_t>(set.Size()), BoundCurve());
  affected.clear();
  channels = 0;
  std::unordered_set<Transform*> marked;
  std::vector<CurveID*> failed;
  set.ForEach([&](CurveID& id) {
    BoundCurve& entry = bound[static_cast<size_t>(id.index)];
    entry = BoundCurve();
    BoundCurve resolved;
    if (!BindCurve(id, root, resolved)) {
      failed.push_back(&id);
      return;
    }
    if (id.classID == kTransformClassID) {
      marked.insert(static_cast<Transform*>(resolved.component));
      // A transform curve bound to a plain member adds no channel bit, though its transform is
      // still marked as affected.
      channels |= ChannelOf(resolved.kind);
    }
    const UInt32 kind = BoundKindOf(resolved.kind);
    if (kind >= kBindMaterialFloat && kind <= kBindMaterialScaleOffset) {
      MaterialTarget pair;
      pair.materialIndex = static_cast<int>(reinterpret_cast<intptr_t>(resolved.target));
      pair.renderer = static_cast<Korva::Component*>(resolved.component);
      size_t at = 0;
      while (at < materials.size() && !(materials[at] == pair)) ++at;
      if (at == materials.size()) materials.push_back(pair);
      resolved.target = reinterpret_cast<void*>(static_cast<intptr_t>(at));
    }
    entry = resolved;
  });
  if (!failed.empty()) {
    std::vector<char> gone(bound.size(), 0);
    for (CurveID* id : failed) {
      gone[static_cast<size_t>(id->index)] = 1;
      set.Remove(*id);
    }
    if (set.Size() == 0) {
      bound.clear();
    } else {
      // Closes the gaps while keeping the order. If curve 1 of four fails, the numbers 0, 2, 3
      // become 0, 1, 2. Copying in place works because next never passes i.
      std::vector<int> renumber(bound.size(), -1);
      size_t next = 0;
      for (size_t i = 0; i < bound.size(); ++i) {
        if (gone[i]) continue;
        renumber[i] = static_cast<int>(next);
        bound[next++] = bound[i];
      }
      bound.resize(next);
      set.ForEach([&](CurveID& id) { id.index = renumber[static_cast<size_t>(id.index)]; });
    }
  }
  CollectAffected(root, marked, affected);
}

// Created on the first call and shared by all callers, so each class's type tree is cached once
// for the process.
AnimationBinder& GetAnimationBinder() {
  static AnimationBinder binder;
  return binder;
}
