// The script area's registration point: the script manager, MonoScript and MonoBehaviour in
// place of their stand-ins, each with its transfer passes, and the hooks
// through which other areas call scripts (one fragment each under src/script/hooks/). Start-up
// calls it after RegisterBaseClasses and before the registry initialises.
#pragma once

void RegisterScriptClasses();
