// The player-services half of korva-testhost: the four native entry points connected to the
// SDK's public API (as the player's application delegate connects them), and the internal calls
// of PlayerServicesTests.Probe that show managed tests what the SDK recorded.
#pragma once

// logText and clearLog: the host's own log probes, registered under the probe's class too.
void RegisterPlayerServicesProbe(const void* logText, const void* clearLog);
// After the tests: the SDK's singletons released while the engine's memory is still there.
void ShutdownPlayerServicesProbe();
