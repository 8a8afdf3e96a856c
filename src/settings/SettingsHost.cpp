/*
 * Keeps the installed host pointer and the colour-space flag as process-wide state, without
 * locking and without owning the host.
 */
#include "settings/SettingsHost.h"

namespace {
SettingsHost* g_SettingsHost = nullptr;
bool g_DeviceSupportsColorSpace = false;
}  // namespace

void SetSettingsHost(SettingsHost* host) { g_SettingsHost = host; }
SettingsHost* GetSettingsHost() { return g_SettingsHost; }

void SetGraphicsDeviceSupportsColorSpace(bool supported) { g_DeviceSupportsColorSpace = supported; }
bool GetGraphicsDeviceSupportsColorSpace() { return g_DeviceSupportsColorSpace; }
