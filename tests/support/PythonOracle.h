// Runs a Python expression under /usr/bin/python3 and returns what it prints: test vectors
// computed at test time by the standard library (struct, socket) instead of copied by hand.
#pragma once

#include <string>

// The stripped standard output of `python3 -c program`; empty when the program failed.
std::string RunPython(const std::string& program);
// Bytes from a hex string ("3f57fefd"); whitespace is skipped.
std::string BytesFromHex(const std::string& hex);
std::string HexFromBytes(const void* data, size_t size);
