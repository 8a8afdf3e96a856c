// Connects animation to what sits above it: the animation manager's frame step and the
// material properties of renderers that material curves write.
#pragma once

void InstallAnimationServices();
