// Named view animations on the run loop's clock. Property changes made between Begin and
// Commit take effect at once in the model (there is no presentation layer here); the block's
// did-stop callback runs with the animation's name when the clock passes delay + duration (on
// the next run-loop turn when animations are switched off or the duration is 0). Tests move
// the virtual clock and turn the loop, so a 0.2 s slide is `Advance(0.2)` and one turn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RunLoop;

namespace viewkit {

enum AnimationCurve {
  kAnimationCurveEaseInOut = 0,
  kAnimationCurveEaseIn = 1,
  kAnimationCurveEaseOut = 2,
  kAnimationCurveLinear = 3,
};

// The loop that runs the animations' stop callbacks (the main loop); null: the callbacks run
// inside Commit.
void SetViewKitRunLoop(RunLoop* loop);
RunLoop* GetViewKitRunLoop();

class Animations {
 public:
  using StopCallback = std::function<void(const std::string& name, bool finished, void* context)>;

  struct Committed {
    std::string name;
    double duration = 0.2;
    double delay = 0;
    int curve = kAnimationCurveEaseInOut;
    bool beginsFromCurrentState = false;
    bool animated = true;  // false when animations were switched off
  };

  static void Begin(const std::string& name, void* context = nullptr);
  static void SetDuration(double seconds);
  static void SetDelay(double seconds);
  static void SetCurve(int curve);
  static void SetBeginsFromCurrentState(bool on);
  // The delegate's did-stop selector: called only while delegate is alive.
  static void SetDidStop(std::weak_ptr<void> delegate, StopCallback callback);
  // A callback without a delegate to outlive.
  static void SetDidStop(StopCallback callback);
  static void Commit();
  // Whether a block is open (between Begin and Commit).
  static bool InBlock();

  static void SetEnabled(bool on);
  static bool Enabled();

  // Every committed block since the last clear, oldest first.
  static const std::vector<Committed>& History();
  static void ClearHistory();
  // Blocks whose stop callback has not run yet.
  static int Pending();
  // Forgets open blocks, pending stops (their timers are cancelled), history; enables again.
  static void ResetForTests();
};

}  // namespace viewkit
