// A settings host for tests: records every call into a CallTrace ("aniso 1", "textureLimit 0",
// "lodBias 1.5", "maxLOD 2", "resolution", "resume"), with the level-of-detail manager
// present or absent.
#pragma once

#include <cstdio>
#include <string>

#include "CallTrace.h"
#include "settings/SettingsHost.h"

class RecordingSettingsHost : public SettingsHost {
 public:
  // Construction installs this object as the current host and destruction installs nullptr,
  // whatever was current before. Two hosts alive at once therefore do not nest: destroying either
  // leaves no host set.
  explicit RecordingSettingsHost(bool hasLODGroupManager = true)
      : m_HasLODGroupManager(hasLODGroupManager) {
    SetSettingsHost(this);
  }
  ~RecordingSettingsHost() override { SetSettingsHost(nullptr); }

  void SetAnisotropicFilteringMode(int mode) override {
    CallTrace::Record("aniso " + std::to_string(mode));
  }
  void SetMasterTextureLimit(int limit, bool reload) override {
    // Only a call without reload is marked, so a limit of 2 gives "textureLimit 2" or
    // "textureLimit 2 noreload".
    CallTrace::Record("textureLimit " + std::to_string(limit) + (reload ? "" : " noreload"));
  }
  bool HasLODGroupManager() override { return m_HasLODGroupManager; }
  void SetLODBias(float bias) override {
    char text[32];
    // %g drops trailing zeros: 1.5 is recorded as "lodBias 1.5" and 2.0 as "lodBias 2".
    std::snprintf(text, sizeof(text), "lodBias %g", bias);
    CallTrace::Record(text);
  }
  void SetMaximumLODLevel(int level) override {
    CallTrace::Record("maxLOD " + std::to_string(level));
  }
  void RequestCurrentResolutionAgain() override { CallTrace::Record("resolution"); }
  void ResumePlayerIfPaused() override { CallTrace::Record("resume"); }

 private:
  bool m_HasLODGroupManager;
};
