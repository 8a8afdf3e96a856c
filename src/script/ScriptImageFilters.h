// The script host's side of the image filters: a script behaviour whose class has OnRenderImage
// becomes a filter of the camera on its scene object while it is added, and the camera's chain
// calls the script method with the source and destination textures (null = the back buffer).
// Installed by RegisterScriptClasses.
#pragma once

class Object;
class RenderTexture;

void InstallScriptImageFilters();
// Calls the behaviour's OnRenderImage(source, destination); an exception is logged.
void InvokeScriptImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination);
