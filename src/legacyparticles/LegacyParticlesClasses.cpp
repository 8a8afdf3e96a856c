#include "legacyparticles/LegacyParticlesClasses.h"

void RegisterLegacyParticlesClasses() {}
