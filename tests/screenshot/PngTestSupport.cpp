/*
 * Decodes PNG files to RGB rows through libpng's simplified API and runs shell commands,
 * collecting their output and exit status.
 */
#include "PngTestSupport.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdio>

bool DecodePng(const std::string& path, DecodedPng* out, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = image.message;
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Requests plain RGB whatever the file holds, so the alpha flag has to be read before this.
  image.format = PNG_FORMAT_RGB;
  out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

std::string QuoteForShell(const std::string& text) {
  std::string quoted = "'";
  // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int RunTool(const std::string& command, std::string* output) {
  output->clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, count);
  const int status = pclose(pipe);
  // A command ended by a signal gives -1, as does a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasTool(const char* name) {
  std::string output;
  return RunTool(std::string("command -v ") + name, &output) == 0;
}
