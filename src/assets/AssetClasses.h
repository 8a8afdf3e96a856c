// The assets area's registration point: TextAsset and AssetBundle in place of their stand-ins,
// each with its transfer passes, and the stand-ins of the text-based assets (Shader, MonoScript)
// rebuilt on TextAsset so that every class derived from it is of its C++ type. Start-up calls it
// after RegisterBaseClasses and before the registry initialises.
#pragma once

void RegisterAssetClasses();
