// The start-up of the benchmarks that time managed loops on the script runtime alone, without
// the engine: a temporary folder with the build's managed assemblies, the runtime and a script
// manager over the named assemblies, the benchmarks, and everything taken down again.
#pragma once

#include <string>
#include <vector>

class MonoManager;

// Loads `assemblies` (the script manager's list, "" for an empty slot), calls findLoops to look
// up the program's loop classes, then runs the benchmarks given on the command line. A false
// findLoops ends the run with "<program>: the loop assembly did not load". Returns the exit
// status.
int RunScriptOnlyBenchmarks(int argc, char** argv, const std::vector<std::string>& assemblies,
                            bool (*findLoops)(MonoManager& manager));
