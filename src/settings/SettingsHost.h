// What the settings managers reach outside themselves: the texture settings and the screen of
// the graphics resources, the level-of-detail manager of the cameras, the graphics device's
// colour-space support and the player's pause state. Those subsystems install a host when they
// start; without one the settings keep their values and reach nothing.
#pragma once

class SettingsHost {
 public:
  virtual ~SettingsHost() = default;

  // Texture settings: the global anisotropic filtering mode (0 off, 1 per texture, 2 forced);
  // the master texture limit, reloading all textures when it changes and reloading is asked.
  virtual void SetAnisotropicFilteringMode(int mode) = 0;
  virtual void SetMasterTextureLimit(int limit, bool reloadTextures) = 0;

  // The level-of-detail manager; the setters are called only while it exists.
  virtual bool HasLODGroupManager() = 0;
  virtual void SetLODBias(float bias) = 0;
  virtual void SetMaximumLODLevel(int level) = 0;

  // The screen manager: request the current resolution again (same width, height, full-screen
  // state and refresh rate), which re-creates the display surface.
  virtual void RequestCurrentResolutionAgain() = 0;

  // The player: resumes it when it is paused.
  virtual void ResumePlayerIfPaused() = 0;
};

void SetSettingsHost(SettingsHost* host);  // not owned; null removes it
SettingsHost* GetSettingsHost();

// Whether the graphics device supports choosing the colour space; set by graphics start-up
// from the device's capabilities (false until then).
void SetGraphicsDeviceSupportsColorSpace(bool supported);
bool GetGraphicsDeviceSupportsColorSpace();
