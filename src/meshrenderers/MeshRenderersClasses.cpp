#include "meshrenderers/MeshRenderersClasses.h"

void RegisterMeshRenderersClasses() {}
