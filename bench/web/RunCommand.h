// Runs a reference command of a benchmark (dd, xz, lzma_alone) to completion.
#pragma once

#include <string>
#include <vector>

// Runs args[0] found on PATH with standard output and error to /dev/null; the exit status, or
// -1 when it could not start or did not exit normally.
int RunCommand(const std::vector<std::string>& args);
