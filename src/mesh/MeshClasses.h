// Registration of the mesh area's classes.
#pragma once

void RegisterMeshClasses();
