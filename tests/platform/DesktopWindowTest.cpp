// The desktop window where no window system answers: it does not open, and says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/DesktopWindow.h"

namespace {

// An environment variable set (or removed) for the test's span.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : m_Name(name) {
    if (const char* old = std::getenv(name)) m_Old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (m_Old)
      setenv(m_Name, m_Old->c_str(), 1);
    else
      unsetenv(m_Name);
  }

 private:
  const char* m_Name;
  std::optional<std::string> m_Old;
};

}  // namespace

// SDL goes on to drivers that show nothing when the display cannot be reached (a display number
// nobody serves here); a windowed player on one would play on unseen, with no input, and end
// with status 0.
TEST(DesktopWindow, DoesNotOpenWhenNoWindowSystemAnswers) {
  ScopedVariable display("DISPLAY", ":99999");
  ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
  DesktopWindow window;
  std::string error;
  EXPECT_FALSE(window.Open("Korva", 64, 48, 2, &error));
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(error.rfind("no display: ", 0), 0u) << error;
  EXPECT_NE(error.find("\":99999\""), std::string::npos) << error;
}
