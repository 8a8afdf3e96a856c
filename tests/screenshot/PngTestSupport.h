// Checks of written PNG files for the screenshot tests: decoding through libpng, and running
// the command-line checkers pngcheck and ImageMagick's identify.
#pragma once

#include <string>
#include <vector>

struct DecodedPng {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<unsigned char> rgb;  // top row first, 3 bytes a pixel

  const unsigned char* At(int x, int yFromTop) const {
    return &rgb[(static_cast<size_t>(yFromTop) * width + x) * 3];
  }
};

// False (with error set) when libpng cannot read the file.
bool DecodePng(const std::string& path, DecodedPng* out, std::string* error);

// Whether the program is on the PATH.
bool HasTool(const char* name);
// Runs the command line; gives its exit status and standard output.
int RunTool(const std::string& command, std::string* output);
std::string QuoteForShell(const std::string& text);
