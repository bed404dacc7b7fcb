#pragma once
// The analytics event buffer: the one place where the game names its analytics events. It turns
// the first launch, level starts and ends, scene loads, long pauses in touching the screen and the
// ads' steps into fixed event names and hands them to the facade (Quillmesh).
//
//   EventsBuffer::Instance().TrackLevelStart();        // "Level_1" and "Level_Progression:Level_1:START"
//   EventsBuffer::Instance().Track_IS_Show("Next");    // "IS:Next:Show"
//
// Three clocks run on scaled time (so none runs while an ad holds the time scale at 0): the time
// since the last interstitial (never read), the level's duration, and the time without the
// primary pointer held. Level identifiers are 0-based and reported from 1 (n = ID + 1).
//
// It lives on a root object that survives scene loads. A second one (its scene loaded again)
// removes itself at creation, with everything on its object, so no event is sent twice.
#include <string>

#include "game/framework/Singleton.h"

class LevelsBank;

class EventsBuffer : public Singleton<EventsBuffer> {
 public:
  enum class Status { Start = 0, End = 1 };

  LevelsBank* levelsBank = nullptr;  // source of CurrentLevelID for the parameterless level operations
  bool reportFailsCount = false;     // consulted by nothing
  float timeSpendSinceLastIS = 0;
  float averageTimeSpendBtwIS = 0;
  int IS_showedCount = 0;
  float levelDuration = 0;
  bool inactivityEventRaised = false;
  float inactivityTime = 0;

  void TrackDesignEvent(const std::string& name);
  // "Level_Progression:" + scene + "_Load:" + status; at the end also "Others:Load_Time:" + scene.
  void TrackScenesLoading(Status status, const std::string& sceneName, float loadingTime);
  // Divides the accumulated time by IS_showedCount - 1, sends it when above 0, zeroes the count.
  void TrackTimeSpendBtwIS(int levelNumber);
  void TrackLevelDuration(int levelNumber, Status status);
  void TrackLevelStart(int ID);
  void TrackLevelStart();
  void TrackLevelEnd(int ID, bool completed);
  void TrackLevelEnd(bool completed);
  void Track_RV_Impression(const std::string& name);
  void Track_RV_Click(const std::string& name);
  void Track_RV_Reward(const std::string& name);
  void Track_IS_Show(const std::string& name);
  void Track_IS_Close(const std::string& name);

  void OnCreate();
  void OnUpdate();

  static constexpr const char* kFirstLaunchKey = "First_App_Launched";

 private:
  // The bank's level ID, or false (logged) when the scene set no bank.
  bool CurrentLevelID(int& id) const;
};
