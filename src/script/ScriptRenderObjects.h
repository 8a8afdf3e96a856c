// The script host's side of the render manager's OnRenderObject walk: a script behaviour whose
// class has OnRenderObject links itself into the render manager's list while it is added, and
// the walk calls the script method. Installed by RegisterScriptClasses.
#pragma once

void InstallScriptRenderObjects();
