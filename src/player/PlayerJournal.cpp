/*
 * Writes the recorded plug-in calls out as text, replacing an older file; closing is checked
 * because buffered text may only reach the disk then.
 */
#include "player/PlayerJournal.h"

#include <cstdio>

#include "plugins/PluginStandIn.h"

bool WritePluginJournal(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (const PluginCall& call : GetPluginJournal()) {
    std::fprintf(file, "%d\t%s", call.frame, call.name.c_str());
    for (const std::string& argument : call.arguments) std::fprintf(file, "\t%s", argument.c_str());
    std::fputc('\n', file);
  }
  return std::fclose(file) == 0;
}
