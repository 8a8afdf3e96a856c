// Puts the light, the light manager and the render settings in place of their stand-ins.
#pragma once

void RegisterLightingClasses();
