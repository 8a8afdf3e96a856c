// The script host's side of the GUI manager's dispatch: one behaviour's OnGUI pass, the in-game
// windows pass without a script, and the static GUIUtility calls of the Tab search and the
// keyboard control. The player installs these into its GUI frame hooks.
#pragma once

class Behaviour;
struct InputEvent;

bool BehaviourUsesGUILayout(Behaviour* behaviour);
// MonoBehaviour::DoGUI with the manager's four flags (layout, the two end flags, skin mode).
bool DoBehaviourGUI(Behaviour* behaviour, InputEvent& event, int layout, int endLayout,
                    int endWindows, int skinMode);
// The windows pass: BeginGUI on the in-game windows id list, then GUI.BeginWindows; the managed
// event is copied back into event.
void DoInGameWindowsGUI(InputEvent& event, int skinMode, bool unused);
void BeginGUITabControlSearch();
void EndGUITabControlSearch(int direction);
void SetGUIKeyboardControl(int id);
