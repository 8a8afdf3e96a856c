#include "particles/ParticlesClasses.h"

void RegisterParticlesClasses() {}
