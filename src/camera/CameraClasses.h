// Puts the camera area's classes (Camera and RenderManager) in place of their kit stand-ins.
#pragma once

void RegisterCameraClasses();
