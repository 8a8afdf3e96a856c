// Network managers talking over 127.0.0.1 inside one benchmark process: made quiet and ticking
// only when the benchmark says, joined with a time limit, and serviced between timed rounds as
// a running game's frames would service them.
#pragma once

#include <vector>

class NetworkManager;

// A new manager bound to 127.0.0.1 that logs nothing and whose own send rate never comes due.
NetworkManager* NewLoopbackManager();

// Updates the server and the clients until the server has `connections` connections, for five
// seconds at the most.
void AwaitConnections(NetworkManager& server, const std::vector<NetworkManager*>& clients,
                      int connections);

// The clients take what arrived (and acknowledge it), then the server reads the
// acknowledgements and sends what its reliable window held back, round after round until two
// rounds deliver nothing or maxRounds have run.
void ServiceUntilQuiet(NetworkManager& server, const std::vector<NetworkManager*>& clients,
                       int maxRounds);
