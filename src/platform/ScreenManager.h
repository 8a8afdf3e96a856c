// ScreenManager: the one process-wide record of the screen's size, full-screen state and
// orientation. Resolution and full-screen changes are requested and applied together at a
// point of the frame the player chooses; a platform subclass does the actual resizing.
#pragma once

class ScreenManager {
 public:
  ScreenManager() = default;
  virtual ~ScreenManager() = default;
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  // Applies a pending resolution request (both sides set), then a pending full-screen change.
  virtual void ApplyRequestedResolution();
  // The platform's resize; the base does nothing and answers false.
  virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
  virtual void GetResolution(int* width, int* height, int* refreshRate) const;
  virtual void GetCurrentResolution(int* width, int* height, int* refreshRate) const;
  // Five platform get/set pairs; the base answers fixed values and stores nothing.
  virtual bool GetSetting0() const { return true; }
  virtual void SetSetting0(bool) {}
  virtual bool GetSetting1() const { return false; }
  virtual void SetSetting1(bool) {}
  virtual bool GetSetting2() const { return true; }
  virtual void SetSetting2(bool) {}
  virtual int GetSetting3() const { return -1; }
  virtual void SetSetting3(int) {}
  virtual bool GetSetting4() const { return true; }
  virtual void SetSetting4(bool) {}
  virtual bool GetFlagB() const { return m_FlagB; }
  // Stores the flag, then re-applies setting 0.
  virtual void SetFlagB(bool flag);
  virtual int GetWidth() const { return m_Width; }
  virtual int GetHeight() const { return m_Height; }
  virtual int GetPlatformQuery() const { return 0; }
  virtual bool IsFullScreen() const { return m_FullScreen; }
  virtual int GetScreenOrientation() const { return m_Orientation; }
  virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }
  virtual void SetWidthHeight(int width, int height);

  // The request replaces any earlier pending one.
  void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
  void RequestSetFullscreen(bool fullScreen) { m_RequestedFullScreen = fullScreen ? 1 : 0; }
  void SetIsFullscreenImmediate(bool fullScreen);
  void SetAllowedOrientation(int orientationBits, bool allowed);
  int GetAllowedOrientations() const { return m_AllowedOrientations; }
  void SetFlagA(bool flag);
  bool GetFlagA() const { return m_FlagA; }
  int GetRequestedOrientation() const { return m_RequestedOrientation; }
  void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
  bool HasPendingResolution() const { return m_RequestedWidth != -1 && m_RequestedHeight != -1; }

  // Where a platform resize puts the new window rectangle (0, 0, width, height): the engine
  // installs its render manager's. Null (the default) publishes nothing.
  using WindowRectangleFunc = void (*)(int width, int height);
  static void SetWindowRectangleFunc(WindowRectangleFunc func);

 protected:
  static void PublishWindowRectangle(int width, int height);

  int m_RequestedWidth = -1;
  int m_RequestedHeight = -1;
  int m_RequestedFullScreen = -1;
  int m_RequestedRefreshRate = -1;
  int m_Reserved = 0;
  bool m_RequestedFullScreenFlag = false;
  bool m_FlagA = true;
  bool m_FlagB = false;
  bool m_FullScreen = false;
  int m_Width = 0;
  int m_Height = 0;
  int m_AllowedOrientations = 0;
  int m_Orientation = 1;
  int m_RequestedOrientation = 0;
};

// The screen of a window-less Linux player: a resize only records the new size and state.
class ScreenManagerLinux : public ScreenManager {
 public:
  bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
  void GetCurrentResolution(int* width, int* height, int* refreshRate) const override;

 private:
  int m_RefreshRate = 0;
};

// Creates the process-wide instance (a ScreenManagerIPhone) when there is none.
void InitScreenManager();
void ReleaseScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
