// The native peer of the player-services script facade, on the same preference store: it runs
// the queued command lines in order (one key per command, numbered by the script), journals each
// as its word and decoded arguments, deletes its key, and writes the result a test scripted for
// the word. Nothing else reads the command keys or writes the result keys.
#pragma once

#include <string>
#include <vector>

namespace lantrelpeer {

// A command line split into its word (three characters) and arguments; JSON-string arguments
// decoded to their text. False for a line too short to hold a word.
bool DecodeCommandLine(const std::string& line, std::string* word,
                       std::vector<std::string>* arguments);
// Runs every command queued after the last one run; returns how many.
int RunQueuedCommands();

}  // namespace lantrelpeer

extern "C" {
int _korvaLantrelPeerRun();
// A thread that runs the queue continuously until stopped; Stop returns the commands it ran.
void _korvaLantrelPeerStart();
int _korvaLantrelPeerStop();
// {"<word>": {"key": "<result key>", "text": "<result>"}, ...}: what the peer writes after
// running a command of that word; 1, or 0 with the reason logged.
int _korvaLantrelPeerAnswers(const char* script);
void _korvaLantrelPeerReset();
}
