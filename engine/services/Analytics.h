#pragma once
// Analytics as the engine keeps it: every event the game reports goes into the event log
// (engine/store/EventLog.h) with the time and this run's play-session id, and from there to a
// sender. Nothing can be reached from here, so the local sender delivers nowhere and marks the
// events sent; a real service's sender would post them and answer whether it got through.
//
//   engine.Get<engine::Analytics>().Record("design", "IS:Next:Show", 0);
//
// Sending happens at most every `flushSeconds` of wall-clock time, when an event is recorded, and
// once more when the service goes (at the end of the run). Events a sender refused stay unsent
// and go with the next flush, in their order.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/EventLog.h"

namespace engine {

class EventSender {
 public:
  virtual ~EventSender() = default;
  // True when the events reached their service; they are then marked sent.
  virtual bool Send(const std::vector<LoggedEvent>& events) = 0;
};

class LocalEventSender : public EventSender {
 public:
  bool Send(const std::vector<LoggedEvent>&) override { return true; }
};

class Analytics {
 public:
  // None: an in-memory log, the local sender, a new session id.
  explicit Analytics(std::unique_ptr<EventLog> log = nullptr, std::unique_ptr<EventSender> sender = nullptr,
                     std::string session = {});
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Appends an event of `kind` ("design" or "progression") and flushes when a flush is due.
  void Record(std::string_view kind, std::string_view name, double value, int status = 0);
  // Hands every unsent event to the sender now.
  void Flush();

  EventLog& log() { return *log_; }
  const std::string& session() const { return session_; }

  float flushSeconds = 30;

  // Eight random hex digits, new for each run.
  static std::string NewSessionId();

 private:
  std::unique_ptr<EventLog> log_;
  std::unique_ptr<EventSender> sender_;
  std::string session_;
  std::chrono::steady_clock::time_point lastFlush_;
};

}  // namespace engine
