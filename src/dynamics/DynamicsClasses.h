// Registration of the physics components and the physics manager.
#pragma once

// Puts the real classes in place of their stand-ins; call after the stub kit recorded its
// callbacks and before the registry starts.
void RegisterDynamicsClasses();
