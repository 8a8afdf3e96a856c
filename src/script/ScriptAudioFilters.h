// The script host's side of the audio filters: a script behaviour whose class has
// OnAudioFilterRead gets an AudioCustomFilter, and each block the kit's mixer hands that filter
// goes through the script method in a pinned managed float array. Installed by
// RegisterScriptClasses.
#pragma once

void InstallScriptAudioFilters();
// Filters that exist now (tests).
int GetScriptAudioFilterCount();
