/*
 * Resolves the names in transitions to indices and sorts the usable transitions into one list for
 * any state and one per source state, which animators scan. Resolve gathers all problems instead
 * of stopping at the first, each with the place in the asset it belongs to. A faulty transition is
 * left out of the lists, so the rest of the controller still runs. EnsureResolved does this once
 * and logs what was found.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"

namespace engine {

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
    case AnimatorParameterType::Float: return "float";
  }
  return "?";
}

// Gives the first match, or -1. Resolve relies on getting the first one to detect duplicates.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {
std::vector<std::string> NamesOf(const auto& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i.name);
  return out;
}

// Which condition modes fit a parameter type.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool: return mode == ConditionMode::True || mode == ConditionMode::False;
    case AnimatorParameterType::Trigger: return mode == ConditionMode::True;
    case AnimatorParameterType::Float: return mode == ConditionMode::Greater || mode == ConditionMode::Less;
  }
  return false;
}
}  // namespace

std::vector<AnimatorController::Problem> AnimatorController::Resolve() {
  std::vector<Problem> problems;
  auto problem = [&](std::string place, std::string message) { problems.push_back({std::move(place), std::move(message)}); };

  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name.empty()) problem(fmt::format("/parameters/{}/name", i), "a parameter needs a name");
    // An entry whose name is found at another index repeats an earlier one. For the names A, B, A
    // the lookup at index 2 gives 0, so the third is reported and the first is not.
    if (FindParameter(parameters[i].name) != static_cast<int>(i))
      problem(fmt::format("/parameters/{}/name", i), fmt::format("a second parameter named \"{}\"", parameters[i].name));
  }
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string& n = states[i].name;
    const std::string place = fmt::format("/states/{}/name", i);
    // Problems with states are reported but remove nothing: the state keeps its index, and a
    // transition naming a duplicate leads to the first state of that name.
    if (n.empty())
      problem(place, "a state needs a name");
    else if (n == AnimatorTransition::kAnyState)
      problem(place, "\"Any\" names transitions from any state and cannot name a state");
    else if (FindState(n) != static_cast<int>(i))
      problem(place, fmt::format("a second state named \"{}\"", n));
  }

  // Emptied first so that Resolve can run again after edits. Each state gets a list, even an empty
  // one, because transitionsFrom indexes without a check.
  fromAny_.clear();
  fromState_.assign(states.size(), {});
  const std::vector<std::string> stateNames = NamesOf(states);
  const std::vector<std::string> parameterNames = NamesOf(parameters);
  for (size_t i = 0; i < transitions.size(); ++i) {
    AnimatorTransition& t = transitions[i];
    // Comparing the count again at the end of the round tells whether this transition added a
    // problem.
    const size_t before = problems.size();
    const std::string at = fmt::format("/transitions/{}", i);
    const bool fromAny = t.from == AnimatorTransition::kAnyState;
    // -1 stands for any state, but FindState also gives -1 for an unknown name; fromAny keeps the
    // two apart in the check below and when the lists are filled.
    t.fromIndex = fromAny ? -1 : FindState(t.from);
    t.toIndex = FindState(t.to);
    if (!fromAny && t.fromIndex < 0)
      problem(at + "/from", fmt::format("no state named \"{}\" (or \"Any\"){}", t.from, DidYouMean(t.from, stateNames)));
    if (t.toIndex < 0) problem(at + "/to", fmt::format("no state named \"{}\"{}", t.to, DidYouMean(t.to, stateNames)));
    if (t.conditions.empty() && !t.hasExitTime)
      problem(at, "a transition needs a condition or an exit time, or it would be taken every frame");
    if (t.duration < 0) problem(at + "/duration", "the cross-fade time cannot be negative");
    if (t.hasExitTime && t.exitTime < 0) problem(at + "/exitTime", "the exit time cannot be negative");
    for (size_t c = 0; c < t.conditions.size(); ++c) {
      AnimatorCondition& cond = t.conditions[c];
      const std::string cat = fmt::format("{}/conditions/{}", at, c);
      cond.parameterIndex = FindParameter(cond.parameter);
      if (cond.parameterIndex < 0) {
        problem(cat + "/parameter", fmt::format("no parameter named \"{}\"{}", cond.parameter,
                                                DidYouMean(cond.parameter, parameterNames)));
        // The mode can be checked only against a known parameter type, so the remaining check is
        // skipped for this condition.
        continue;
      }
      const AnimatorParameterType type = parameters[static_cast<size_t>(cond.parameterIndex)].type;
      if (!ModeFits(cond.mode, type))
        problem(cat + "/mode", fmt::format("\"{}\" is a {} parameter: use {}", cond.parameter,
                                           AnimatorParameterTypeName(type),
                                           type == AnimatorParameterType::Float ? "\"Greater\" or \"Less\""
                                           : type == AnimatorParameterType::Bool ? "\"True\" or \"False\""
                                                                                 : "\"True\" (or leave the mode out)"));
    }
    t.valid = problems.size() == before;
    // Only transitions with resolved indices get into the lists. Animators index states and
    // parameters with them directly, so letting one through with -1 would read outside the
    // vectors.
    if (!t.valid) continue;
    // Indices are appended in rising order, which sets precedence: an animator takes the first
    // ready transition of a list.
    if (fromAny)
      fromAny_.push_back(static_cast<int>(i));
    else
      fromState_[static_cast<size_t>(t.fromIndex)].push_back(static_cast<int>(i));
  }
  // Set even when problems were found, so EnsureResolved logs them once and not for every animator
  // that binds the controller.
  resolved_ = true;
  return problems;
}

void AnimatorController::EnsureResolved() {
  // After a direct call of Resolve nothing is logged here; its caller holds the returned problems.
  if (resolved_) return;
  for (const Problem& p : Resolve()) Log::ErrorF("AnimatorController '{}' at {}: {}.", name(), p.place, p.message);
}

}  // namespace engine
