#include "game/framework/StateBehaviour.h"

#include <cstring>

#include "engine/core/Log.h"
#include "game/framework/DataBank.h"

void State::OnEnterState(IStateBehaviour*) {
  for (size_t i = 0; i < stateBehaviours.size(); ++i) stateBehaviours[i]->OnEnterState(this);
}
void State::OnExitState(IStateBehaviour*) {
  for (size_t i = 0; i < stateBehaviours.size(); ++i) stateBehaviours[i]->OnExitState(this);
}
void State::OnUpdateState(IStateBehaviour*) {
  for (size_t i = 0; i < stateBehaviours.size(); ++i) stateBehaviours[i]->OnUpdateState(this);
}
void State::OnFixedUpdate(IStateBehaviour*) {
  for (size_t i = 0; i < stateBehaviours.size(); ++i) stateBehaviours[i]->OnFixedUpdate(this);
}

void BasicStateBehaviour::Raise(IStateBehaviour* parentState, std::string_view what) {
  if (!parentState) return;  // only a state can run a behaviour
  const std::string state = parentState->Name();
  // The name is assembled on the stack: raised every frame and physics step, it should not
  // allocate.
  char buffer[128];
  const size_t length = 2 + state.size() + what.size();
  if (length > sizeof buffer) {
    EventProvider<>::Invoke("On" + state + std::string(what));
    return;
  }
  std::memcpy(buffer, "On", 2);
  std::memcpy(buffer + 2, state.data(), state.size());
  std::memcpy(buffer + 2 + state.size(), what.data(), what.size());
  EventProvider<>::Invoke(std::string_view(buffer, length));
}

namespace {
// How deep NestedState forwarding runs right now: a nesting cycle in content would recurse for
// ever.
int g_nestingDepth = 0;
constexpr int kMaxNesting = 32;
}  // namespace

template <typename Call>
void NestedState::Forward(Call call) {
  if (!state) return;
  if (g_nestingDepth >= kMaxNesting) {
    engine::Log::ErrorF("The state \"{}\" is nested in itself; its nested call was stopped.", state->name());
    return;
  }
  // Counted down however the call ends: a handler that throws must not leave the count up, or
  // enough of them would refuse every nested call as a cycle.
  struct Deeper {
    Deeper() { ++g_nestingDepth; }
    ~Deeper() { --g_nestingDepth; }
  } deeper;
  call(*state);
}

void NestedState::OnEnterState(IStateBehaviour*) { Forward([](State& s) { s.OnEnterState(nullptr); }); }
void NestedState::OnExitState(IStateBehaviour*) { Forward([](State& s) { s.OnExitState(nullptr); }); }
void NestedState::OnUpdateState(IStateBehaviour*) { Forward([](State& s) { s.OnUpdateState(nullptr); }); }
void NestedState::OnFixedUpdate(IStateBehaviour*) { Forward([](State& s) { s.OnFixedUpdate(nullptr); }); }
