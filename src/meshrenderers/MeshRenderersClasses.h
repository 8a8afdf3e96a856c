// Puts the mesh filter and the mesh renderers in place of their stand-ins.
#pragma once

void RegisterMeshRenderersClasses();
