/*
 * Builds analytics event names from game moments and passes them to Quillmesh, with a value of 0
 * unless a time is reported. OnUpdate advances the clocks behind the duration and inactivity
 * events. The level methods without an ID read it from levelsBank and go on to the overloads that
 * take one. A level start zeroes the duration clock and a level end sends it, so the two must be
 * called in pairs for the figure to cover one level.
 */
#include "game/monetisation/EventsBuffer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "game/levels/LevelsBank.h"
#include "game/monetisation/Quillmesh.h"

void EventsBuffer::OnCreate() {
  if (&Instance() != this) {
    gameObject().SetActive(false);
    engine().Destroy(&gameObject());
    return;
  }
  transform().SetParent(nullptr, true);
  engine().DontDestroyOnLoad(gameObject());
  engine::SettingsStore& store = engine().Get<engine::SettingsStore>();
  // The presence of the key is the test, not its value. It is kept in the settings store, so later
  // launches find it and send nothing.
  if (!store.HasKey(kFirstLaunchKey)) {
    Quillmesh::Instance().TrackDesignEvent("Level_Progression:First_App_Launch", 0);
    store.SetInt(kFirstLaunchKey, 1);
  }
}

void EventsBuffer::OnUpdate() {
  const float dt = engine().time().deltaTime;
  timeSpendSinceLastIS += dt;
  levelDuration += dt;
  const engine::Input& input = engine().input();
  if (!input.GetPointer()) inactivityTime += dt;
  if (input.GetPointerDown()) {
    // Thresholds are tested from the largest down, so a pause sends one event at most: 24 s sends
    // "20s", 9 s sends none. The event goes out at the press that ends the pause.
    const char* event = inactivityTime >= 30   ? "Others:Inactivity_Time:30s"
                        : inactivityTime >= 20 ? "Others:Inactivity_Time:20s"
                        : inactivityTime >= 10 ? "Others:Inactivity_Time:10s"
                                               : nullptr;
    if (event) {
      TrackDesignEvent(event);
      inactivityEventRaised = true;
    }
    // Reset on every press, with or without an event, so short pauses do not add up to a long one.
    inactivityTime = 0;
  }
}

void EventsBuffer::TrackDesignEvent(const std::string& name) { Quillmesh::Instance().TrackDesignEvent(name, 0); }

void EventsBuffer::TrackScenesLoading(Status status, const std::string& sceneName, float loadingTime) {
  TrackDesignEvent(fmt::format("Level_Progression:{}_Load:{}", sceneName, status == Status::Start ? "Start" : "End"));
  if (status == Status::End) Quillmesh::Instance().TrackDesignEvent("Others:Load_Time:" + sceneName, loadingTime);
}

void EventsBuffer::TrackTimeSpendBtwIS(int levelNumber) {
  averageTimeSpendBtwIS = averageTimeSpendBtwIS / static_cast<float>(IS_showedCount - 1);
  if (averageTimeSpendBtwIS > 0)
    Quillmesh::Instance().TrackDesignEvent(fmt::format("Others:Average_Time_Btw_IS:Level_{}", levelNumber),
                                           averageTimeSpendBtwIS);
  IS_showedCount = 0;
}

void EventsBuffer::TrackLevelDuration(int levelNumber, Status status) {
  // A start sends nothing here; it only restarts the clock.
  if (status == Status::Start) {
    levelDuration = 0;
    return;
  }
  Quillmesh::Instance().TrackDesignEvent(fmt::format("Others:Level_Duration:Level_{}", levelNumber), levelDuration);
}

void EventsBuffer::TrackLevelStart(int ID) {
  const int n = ID + 1;
  Quillmesh::Instance().TrackProgressionEvent(ProgressionStatus::Start, fmt::format("Level_{}", n), 0);
  TrackDesignEvent(fmt::format("Level_Progression:Level_{}:START", n));
  TrackLevelDuration(n, Status::Start);
}

// For ID 4, completed after 32 s, this sends "Level_5" as Complete,
// "Level_Progression:Level_5:COMPLETE", and "Others:Level_Duration:Level_5" with the value 32.
void EventsBuffer::TrackLevelEnd(int ID, bool completed) {
  const int n = ID + 1;
  Quillmesh::Instance().TrackProgressionEvent(completed ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                                              fmt::format("Level_{}", n), 0);
  TrackDesignEvent(fmt::format("Level_Progression:Level_{}:{}", n, completed ? "COMPLETE" : "FAIL"));
  TrackLevelDuration(n, Status::End);
}

bool EventsBuffer::CurrentLevelID(int& id) const {
  if (!levelsBank) {
    engine::Log::ErrorF("The EventsBuffer on \"{}\" has no levelsBank: the level event is not sent.", gameObject().name());
    return false;
  }
  // The bank reads the stored ID at this moment, so a level's end must be tracked before the ID
  // moves on to the next level.
  id = levelsBank->CurrentLevelID();
  return true;
}

void EventsBuffer::TrackLevelStart() {
  if (int id = 0; CurrentLevelID(id)) TrackLevelStart(id);
}

// A lone int converts to bool, so TrackLevelEnd(4) would pick this overload and report the bank's
// level as completed.
void EventsBuffer::TrackLevelEnd(bool completed) {
  if (int id = 0; CurrentLevelID(id)) TrackLevelEnd(id, completed);
}

void EventsBuffer::Track_RV_Impression(const std::string& name) { TrackDesignEvent("RV:" + name + ":Impression"); }
void EventsBuffer::Track_RV_Click(const std::string& name) { TrackDesignEvent("RV:" + name + ":Click"); }
void EventsBuffer::Track_RV_Reward(const std::string& name) { TrackDesignEvent("RV:" + name + ":Reward"); }
void EventsBuffer::Track_IS_Show(const std::string& name) { TrackDesignEvent("IS:" + name + ":Show"); }
void EventsBuffer::Track_IS_Close(const std::string& name) { TrackDesignEvent("IS:" + name + ":Close"); }
