// The plug-in stand-in's exported entry points, which scripts call by name through
// [DllImport("__Internal")]: the echo family that shows how values cross the bridge, and the
// control calls through which tests load responder scripts and read the journal. The families
// of the device services join this table as they are built.
#pragma once

#include <cstddef>
#include <cstdint>

struct PluginEntryPoint {
  const char* name;
  const void* function;
};

const PluginEntryPoint* GetPluginEntryPoints(size_t* count);
// Logs every entry point of the table the process does not export by name (linked without
// -rdynamic); called at start-up, which also keeps the table linked into the program.
void CheckPluginEntryPointsExported();

extern "C" {
// Echo family: each call is journaled with its arguments as received.
char* _korvaEchoString(const char* text);     // a fresh copy (null for null), freed by the caller
int _korvaEchoStringBytes(const char* text);  // bytes before the NUL, -1 for a null pointer
void _korvaEchoArguments(const char* text, int flag, int number, uint32_t unsignedNumber,
                         float single, double wide, int64_t score);
int _korvaEchoRawBool(int raw);         // returns raw: a script's bool reads its low byte
int _korvaEchoBool(int flag);           // returns flag
char* _korvaEchoNullResult();           // always null
void _korvaEchoCall(const char* text);  // journals and answers as the responder says

// Control calls of the stand-in.
int _korvaPluginsLoadScript(const char* text);  // rules loaded, -1 (reason logged) for a bad script
void _korvaPluginsReset();
int _korvaPluginsDropRules(const char* on);  // the responder's rules for one entry point removed
int _korvaPluginsJournalCount();
char* _korvaPluginsJournalName(int index);  // null past the end
int _korvaPluginsJournalFrame(int index);
int _korvaPluginsJournalArgumentCount(int index);
char* _korvaPluginsJournalArgument(int index, int argument);
int _korvaPluginsPendingAnswers();
int _korvaPluginsReleasedResults();  // -1 when the process cannot count its frees
}
