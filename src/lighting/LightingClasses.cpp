#include "lighting/LightingClasses.h"

void RegisterLightingClasses() {}
