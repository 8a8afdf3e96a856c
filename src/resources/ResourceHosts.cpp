#include "resources/ResourceHosts.h"

namespace {
AssetStorage* g_AssetStorage = nullptr;
ResourceScriptHost* g_ResourceScriptHost = nullptr;
}  // namespace

void SetAssetStorage(AssetStorage* storage) { g_AssetStorage = storage; }
AssetStorage* GetAssetStorage() { return g_AssetStorage; }
void SetResourceScriptHost(ResourceScriptHost* host) { g_ResourceScriptHost = host; }
ResourceScriptHost* GetResourceScriptHost() { return g_ResourceScriptHost; }
