// The script runtime's side of adding and finding script components (the scene area's
// ScriptComponentHost) and of the resource lookups and the unused-asset collector (the
// resources area's ResourceScriptHost), on the real Mono runtime and MonoScript/MonoBehaviour.
#pragma once

// Installs both while the runtime runs (false removes them).
void InstallMonoScriptHosts(bool install);
