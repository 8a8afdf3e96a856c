// The script area's registration point: the script manager, MonoScript and MonoBehaviour in
// place of their stand-ins, each with its transfer passes, and the script hooks of
// animation events. Start-up calls it after RegisterBaseClasses and before the registry
// initialises.
#pragma once

void RegisterScriptClasses();
