// The one list of the script API's internal calls: the managed name the runtime binds, the
// native callback, its result type and its parameter list. Included with INTERNAL_CALL defined;
// InternalCalls.h turns it into the callbacks' declarations (so a callback defined with another
// signature does not link) and RegisterAllInternalCalls into the registration table. Grouped by
// managed class, classes in case-insensitive alphabetical order.
//
// Value types cross by pointer (INTERNAL_CALL_, INTERNAL_get_, INTERNAL_set_); struct results
// are returned by value (the C ABI of the host); bool results are MonoBoolean 0 or 1. A callback
// raises managed exceptions (Raise... in ScriptingUtilities.h) only before it creates objects
// with destructors or takes locks: the raise unwinds native frames without running destructors.

// KorvaEngine.Debug
INTERNAL_CALL("KorvaEngine.Debug::INTERNAL_CALL_DrawLine", Debug_CUSTOM_INTERNAL_CALL_DrawLine, void,
              (const void* start, const void* end, const void* color, float duration,
               MonoBoolean depthTest))
INTERNAL_CALL("KorvaEngine.Debug::Break", Debug_CUSTOM_Break, void, ())
INTERNAL_CALL("KorvaEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log, void,
              (int level, MonoString* message, MonoObject* context))

// KorvaEngine.KorvaLogWriter
INTERNAL_CALL("KorvaEngine.KorvaLogWriter::WriteStringToKorvaLog",
              KorvaLogWriter_CUSTOM_WriteStringToKorvaLog, void, (MonoString* text))

// KorvaEngine.Object
INTERNAL_CALL("KorvaEngine.Object::CompareBaseObjects", Object_CUSTOM_CompareBaseObjects,
              MonoBoolean, (MonoObject* lhs, MonoObject* rhs))
