// The graphics area's registration point: the Transform in place of its stand-in, and the
// hierarchy access the base area uses to walk children. Start-up calls it after
// RegisterBaseClasses and before the registry initialises.
#pragma once

void RegisterGraphicsClasses();
