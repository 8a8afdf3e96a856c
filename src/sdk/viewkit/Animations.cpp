/*
 * Keeps a stack of open animation blocks and runs their stop callbacks. Begin pushes a block, the
 * setters change the innermost one and do nothing when none is open, and Commit pops it, records
 * it and arranges its callback. All of this lives in one static state without a lock, so the calls
 * belong on one thread.
 */
#include "viewkit/Animations.h"

#include <map>

#include "platform/linux/RunLoop.h"

namespace viewkit {

namespace {

struct Block {
  Animations::Committed info;
  void* context = nullptr;
  bool hasDelegate = false;
  std::weak_ptr<void> delegate;
  Animations::StopCallback callback;
};

struct AnimationState {
  RunLoop* loop = nullptr;
  std::vector<Block> open;
  std::vector<Animations::Committed> history;
  std::map<uint64_t, Block> pending;  // timer id -> block
  // Gives pending its keys. ResetForTests does not restart it, so a callback scheduled before a
  // reset cannot match a block committed afterwards.
  uint64_t nextLocalId = 1;
  bool enabled = true;
};

AnimationState& State() {
  static AnimationState state;
  return state;
}

void RunStop(const Block& block) {
  if (!block.callback) return;
  // A block with a delegate loses its callback once the delegate has gone; otherwise keep holds
  // the delegate alive while the callback runs.
  if (block.hasDelegate && block.delegate.expired()) return;
  std::shared_ptr<void> keep = block.delegate.lock();
  block.callback(block.info.name, true, block.context);
}

}  // namespace

void SetViewKitRunLoop(RunLoop* loop) { State().loop = loop; }
RunLoop* GetViewKitRunLoop() { return State().loop; }

void Animations::Begin(const std::string& name, void* context) {
  Block block;
  block.info.name = name;
  block.context = context;
  State().open.push_back(std::move(block));
}

void Animations::SetDuration(double seconds) {
  if (!State().open.empty()) State().open.back().info.duration = seconds;
}
void Animations::SetDelay(double seconds) {
  if (!State().open.empty()) State().open.back().info.delay = seconds;
}
void Animations::SetCurve(int curve) {
  if (!State().open.empty()) State().open.back().info.curve = curve;
}
void Animations::SetBeginsFromCurrentState(bool on) {
  if (!State().open.empty()) State().open.back().info.beginsFromCurrentState = on;
}
void Animations::SetDidStop(std::weak_ptr<void> delegate, StopCallback callback) {
  if (State().open.empty()) return;
  Block& block = State().open.back();
  block.hasDelegate = true;
  block.delegate = std::move(delegate);
  block.callback = std::move(callback);
}

void Animations::SetDidStop(StopCallback callback) {
  if (State().open.empty()) return;
  // Clears the mark of a delegate set earlier in the same block, whose end would otherwise
  // suppress this callback.
  State().open.back().hasDelegate = false;
  State().open.back().callback = std::move(callback);
}

bool Animations::InBlock() { return !State().open.empty(); }

void Animations::Commit() {
  AnimationState& state = State();
  if (state.open.empty()) return;
  Block block = std::move(state.open.back());
  state.open.pop_back();
  block.info.animated = state.enabled;
  state.history.push_back(block.info);
  // With a delay of 0.1 and the default duration of 0.2 the callback is due after 0.3 s; with
  // animations switched off the wait is 0.
  const double wait = state.enabled ? block.info.delay + block.info.duration : 0.0;
  if (state.loop == nullptr) {
    RunStop(block);
    return;
  }
  // The timer's id is only known once it is made: the block waits under a local id first.
  const uint64_t local = state.nextLocalId++;
  auto fire = [local] {
    AnimationState& s = State();
    auto it = s.pending.find(local);
    if (it == s.pending.end()) return;
    // The block leaves pending before its callback runs, so the callback can commit or reset
    // animations without disturbing the block in use, and Pending no longer counts it.
    Block done = std::move(it->second);
    s.pending.erase(it);
    RunStop(done);
  };
  state.pending.emplace(local, std::move(block));
  if (wait <= 0)
    state.loop->Post(fire);
  else
    state.loop->PerformAfter(wait, fire);
}

void Animations::SetEnabled(bool on) { State().enabled = on; }
bool Animations::Enabled() { return State().enabled; }
const std::vector<Animations::Committed>& Animations::History() { return State().history; }
void Animations::ClearHistory() { State().history.clear(); }
int Animations::Pending() { return static_cast<int>(State().pending.size()); }

void Animations::ResetForTests() {
  AnimationState& state = State();
  state.open.clear();
  state.pending.clear();
  state.history.clear();
  state.enabled = true;
}

}  // namespace viewkit
