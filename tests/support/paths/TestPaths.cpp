#include "TestPaths.h"

// The only unit compiled with the checkout's absolute folders (see TestPaths.h).
const char* KorvaSourceDir() { return KORVA_CHECKOUT_SOURCE_DIR; }
const char* KorvaBinaryDir() { return KORVA_CHECKOUT_BINARY_DIR; }
