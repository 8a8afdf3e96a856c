// The built-in component rules: which component classes need another component on the same
// game object, and which classes a game object may hold more than once. Both tables are keyed
// by class id and built from class names on the first query; the class registry must be
// complete by then. Main thread only.
#pragma once

#include <vector>

// Builds both tables once; later calls return at once.
void InitializeComponentRequirements();

// The classes a component of the class needs on its game object, ascending and unique; empty
// when it needs nothing. A required class is satisfied by that class or any class derived
// from it.
const std::vector<int>& GetRequiredComponentClasses(int classID);

// Whether a game object may hold several components of exactly this class.
bool IsComponentAllowedMoreThanOnce(int classID);

// Enters one rule for the class and every class derived from it; a name the registry does not
// know makes the rule do nothing.
void RegisterComponentRequirement(const char* className, const char* requiredClassName);
