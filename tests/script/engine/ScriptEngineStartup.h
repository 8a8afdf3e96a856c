// Starts, once per process, the script host on the engine's real object model for tests and
// benchmarks: the stub kit with the real graphics, game-code, input, asset and script classes,
// clone passes, the component rules, the default tags, the runtime on the build's managed
// folder and a MonoManager with KorvaEngine.dll and the behaviour fixtures, and a delayed-call
// manager in its slot.
#pragma once

class MonoManager;

// registerMore registers the real classes of further areas (a program that needs them) after
// the table's.
MonoManager* StartScriptEngineForTests(void (*registerMore)() = nullptr);
