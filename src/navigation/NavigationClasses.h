// Puts the navigation classes (layers, settings, the manager, agents) in place of their
// stand-ins.
#pragma once

void RegisterNavigationClasses();
