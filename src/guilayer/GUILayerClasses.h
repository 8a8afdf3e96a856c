// Registers the GUI layer area's classes: GUILayer (92), GUITexture (131), GUIText (132) and
// their abstract base GUIElement (133).
#pragma once

void RegisterGUILayerClasses();
