/*
 * Keeps two tables keyed by class id, one of required component classes and one of classes that
 * may repeat on a game object. Both queries first run InitializeComponentRequirements, which turns
 * the name lists below into ids once. Each rule is spread over the derived classes as it is
 * registered, so a query is a single map lookup with no walk up the class tree.
 */
#include "scene/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "baseclasses/Object.h"

namespace {

struct RequirementTables {
  std::map<int, std::vector<int>> required;
  std::map<int, bool> allowedMoreThanOnce;
  bool built = false;
};

// Created on first use and never freed, so the tables do not depend on the order in which static
// objects are built or destroyed.
RequirementTables& GetTables() {
  static RequirementTables* tables = new RequirementTables();
  return *tables;
}

// Rules in registration order. Several names belong to classes this player does not register
// (the reverb zone and audio filters, halos, cloth); their rules are skipped.
const char* const kRules[][2] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

const char* const kAllowedMoreThanOnce[] = {
    "HingeJoint",  "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "AudioSource", "Skybox",     "MonoBehaviour",  "NetworkView",
};

// Returned by reference for classes without requirements, so it has to outlive the call.
const std::vector<int> kNoClasses;

}  // namespace

void InitializeComponentRequirements() {
  RequirementTables& tables = GetTables();
  if (tables.built) return;
  tables.built = true;  // first, so that a nested query returns at once
  // Clearing here means that a rule registered before the build is lost; further rules belong
  // after InitializeComponentRequirements.
  tables.required.clear();
  tables.allowedMoreThanOnce.clear();
  for (const auto& rule : kRules) RegisterComponentRequirement(rule[0], rule[1]);
  for (const char* name : kAllowedMoreThanOnce) {
    int classID = Object::StringToClassID(name);
    if (classID != -1) tables.allowedMoreThanOnce[classID] = true;
  }
}

void RegisterComponentRequirement(const char* className, const char* requiredClassName) {
  int classID = Object::StringToClassID(className);
  int requiredID = Object::StringToClassID(requiredClassName);
  if (classID == -1 || requiredID == -1) return;
  std::vector<int> derived;
  Object::FindAllDerivedClasses(classID, &derived, false);
  for (int derivedID : derived) {
    std::vector<int>& classes = GetTables().required[derivedID];
    // Keeps the list ascending and unique, which the binary search in CanRemoveComponent relies
    // on. Adding 20 to {4, 54} gives {4, 20, 54}; adding 4 again changes nothing.
    auto at = std::lower_bound(classes.begin(), classes.end(), requiredID);
    if (at == classes.end() || *at != requiredID) classes.insert(at, requiredID);
  }
}

const std::vector<int>& GetRequiredComponentClasses(int classID) {
  InitializeComponentRequirements();
  const auto& required = GetTables().required;
  auto found = required.find(classID);
  // The reference points into the table, so a rule registered later for the same class changes the
  // list a caller is still holding.
  return found == required.end() ? kNoClasses : found->second;
}

bool IsComponentAllowedMoreThanOnce(int classID) {
  InitializeComponentRequirements();
  const auto& allowed = GetTables().allowedMoreThanOnce;
  auto found = allowed.find(classID);
  return found != allowed.end() && found->second;
}
