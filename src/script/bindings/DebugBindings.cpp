// Internal calls of KorvaEngine.Debug and KorvaEngine.KorvaLogWriter.
#include "core/Logging.h"
#include "script/GizmoLines.h"
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"

namespace {

const char* const kDebugBindingFile = "Runtime/ExportGenerated/iPhonePlayer-armv7/KorvaEngineDebug";
DebugLineObserver g_DebugLineObserver = nullptr;

}  // namespace

void SetDebugLineObserver(DebugLineObserver observer) { g_DebugLineObserver = observer; }

// Lines are drawn only in the editor; a host may watch them.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* start, const Vector3f* end,
                                         const ColorRGBAf* color, float duration,
                                         MonoBoolean depthTest) {
  if (g_DebugLineObserver != nullptr)
    g_DebugLineObserver(*start, *end, *color, duration, depthTest != 0);
}

void Debug_CUSTOM_Break() {}

void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context) {
  const int mode = level == 0 ? 0x4400 : level == 1 ? 0x4200 : 0x4100;
  // The context's id is read straight from the wrapper: a destroyed object still names itself.
  const int instanceID = context != nullptr ? GetWrapperInstanceID(context) : 0;
  LogAt(mode, MonoStringToCpp(message), LogSite{kDebugBindingFile, 0}, instanceID);
}

void KorvaLogWriter_CUSTOM_WriteStringToKorvaLog(MonoString* text) {
  if (text == nullptr) return;
  PrintConsole("%s", MonoStringToCpp(text).c_str());
}
