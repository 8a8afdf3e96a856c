// Puts the renderer area's classes (the Renderer base, the scene registry, and the stand-in
// renderers of classes not built yet) in place of their kit stand-ins.
#pragma once

void RegisterRendererClasses();
