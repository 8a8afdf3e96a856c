// The plug-in stand-in's journal written as text at the end of a player run, so that a recorded
// run's platform calls can be checked.
#pragma once

#include <string>

// One call a line: the frame, the entry point's name and its arguments, separated by tabs.
// False when the file cannot be written.
bool WritePluginJournal(const std::string& path);
