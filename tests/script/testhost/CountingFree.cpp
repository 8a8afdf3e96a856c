// korva-testhost's free(): the process's own, which also tells the plug-in stand-in when one of
// its results is released, so tests can show the script runtime frees each exactly once.
// Sanitizer builds keep the sanitizer's free and report no count.
#include "plugins/PluginStandIn.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KORVA_SANITIZED_FREE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVA_SANITIZED_FREE 1
#endif

#if !defined(KORVA_SANITIZED_FREE)
extern "C" void __libc_free(void* block);

extern "C" void free(void* block) {
  NotePluginResultFreed(block);
  __libc_free(block);
}

void EnableCountingFree() { EnablePluginResultCounting(); }
#else
void EnableCountingFree() {}
#endif
