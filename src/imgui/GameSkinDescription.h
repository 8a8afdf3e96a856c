// The checked-in description of the built-in game skin: the nine-patch pictures it draws with
// and the stored fields of its styles, as lines (src/imgui/skin/GameSkin.txt says how they read).
#pragma once

const char* GetGameSkinDescription();
