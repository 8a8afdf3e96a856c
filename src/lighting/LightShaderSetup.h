// The four places where chosen lights reach the device: fixed-function lights for vertex-lit
// passes, the built-ins of a forward base pass and of one additional-light pass, and the
// spherical-harmonics built-ins.
#pragma once

class Light;
struct ObjectForwardLights;

void SetupVertexLights(int count, Light* const* lights);
void SetupForwardBaseLights(const ObjectForwardLights& lights);
// textureBound: the global sheet holds the light's texture already (the pass drawn just before
// was lit by a light binding the same one).
void SetupForwardAddLight(Light& light, float blend, bool textureBound = false);
void SetSHConstants(const float sh[27]);
