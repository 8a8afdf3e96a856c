// Puts the particle system and its renderer in place of their stand-ins.
#pragma once

void RegisterParticlesClasses();
