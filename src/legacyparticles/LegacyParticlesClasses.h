// Puts the legacy particle emitters, animator, renderer and world collider in place of their
// stand-ins.
#pragma once

void RegisterLegacyParticlesClasses();
