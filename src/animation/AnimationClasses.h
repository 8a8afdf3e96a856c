// Registration of the animation area's classes with the class registry.
#pragma once

void RegisterAnimationClasses();
