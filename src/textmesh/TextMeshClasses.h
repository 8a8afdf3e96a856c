// Registers the text mesh area's classes: TextMesh (102).
#pragma once

void RegisterTextMeshClasses();
