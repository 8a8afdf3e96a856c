// The whole-engine mode of korva-testhost: the engine started as korva-player starts it, on a
// bundle or on an empty level, and NUnit run in the same domain with the test-only calls of
// KorvaTestHost.EngineHost.
#pragma once

#include <string>
#include <vector>

// Whether argv asks for the whole-engine mode (its first argument is --bundle or --no-bundle).
bool IsEngineTestHostCommand(int argc, char** argv);
// korva-testhost --bundle DIR | --no-bundle <managed folder> <test assembly> [NUnit options]:
// the process's exit status.
int RunEngineTestHost(int argc, char** argv);

// Runs the NUnit console runner in the root domain on the test assembly with the options; the
// number of failures it reports (negative when the runner cannot be opened).
int RunNUnitConsole(const std::string& testAssembly, const std::vector<std::string>& options);
