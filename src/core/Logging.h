// The one front through which engine code reports: errors, warnings and log lines (optionally
// naming the object they concern) and assertions on broken invariants. Messages whose file and
// line are part of the engine's fixed texts pass them as a LogSite written next to the message.
#pragma once

#include <source_location>
#include <string_view>

#include "core/Log.h"

// A fixed source location that a message prints with, e.g. {"Runtime/Geometry/MatrixStack", 20}.
struct LogSite {
  const char* file;
  int line;
};

// Reports at the caller's own file and line.
void LogError(std::string_view message, int instanceID = 0,
              std::source_location where = std::source_location::current());
void LogWarning(std::string_view message, int instanceID = 0,
                std::source_location where = std::source_location::current());
void LogInfo(std::string_view message, int instanceID = 0,
             std::source_location where = std::source_location::current());
// An error the engine cannot continue from; printed like any other, the caller decides what
// happens next.
void LogFatal(std::string_view message, int instanceID = 0,
              std::source_location where = std::source_location::current());

// Reports with any mode (kLogMode...) at a fixed site.
void LogAt(int mode, std::string_view message, LogSite site, int instanceID = 0);

// Reports a broken invariant and stops the process. Active in every build, including the
// default optimised one: an invariant that no longer holds means the engine's own state is
// corrupt, and continuing would turn it into lost or wrong data.
[[noreturn]] void ReportAssertionFailure(const char* expression, const char* file, int line);

#define KORVA_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ReportAssertionFailure(#condition, __FILE__, __LINE__))
