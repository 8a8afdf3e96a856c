// The input area's registration point: the time and input managers in place of their
// stand-ins, each with its transfer passes. Start-up calls it after RegisterBaseClasses and
// before the registry initialises.
#pragma once

void RegisterInputClasses();
