/*
 * Stamps each event with session and time, appends it to the log, and passes the log on to the
 * sender in batches. Flushing has no timer of its own: Record checks whether one is due.
 */
#include "engine/services/Analytics.h"

#include <random>

#include <fmt/format.h>

namespace engine {

Analytics::Analytics(std::unique_ptr<EventLog> log, std::unique_ptr<EventSender> sender, std::string session)
    : log_(log ? std::move(log) : EventLog::InMemory()),
      sender_(sender ? std::move(sender) : std::make_unique<LocalEventSender>()),
      session_(session.empty() ? NewSessionId() : std::move(session)),
      lastFlush_(std::chrono::steady_clock::now()) {}

// Runs while log_ and sender_ still exist, since members are destroyed after this body.
Analytics::~Analytics() { Flush(); }

std::string Analytics::NewSessionId() {
  std::random_device device;
  return fmt::format("{:08x}", std::uniform_int_distribution<std::uint32_t>()(device));
}

void Analytics::Record(std::string_view kind, std::string_view name, double value, int status) {
  LoggedEvent e;
  e.session = session_;
  e.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count();
  e.kind = std::string(kind);
  e.name = std::string(name);
  e.value = value;
  e.status = status;
  log_->Append(e);
  if (std::chrono::steady_clock::now() - lastFlush_ >= std::chrono::duration<float>(flushSeconds)) Flush();
}

void Analytics::Flush() {
  // Reset before sending, so a refused batch waits a full interval instead of being retried at
  // each event.
  lastFlush_ = std::chrono::steady_clock::now();
  constexpr int kBatch = 500;
  for (;;) {
    const std::vector<LoggedEvent> batch = log_->Unsent(kBatch);
    // Marked only after Send accepts, so a refused batch stays unsent.
    if (batch.empty() || !sender_->Send(batch) || !log_->MarkSent(batch.back().id)) return;
    // A short batch means the log is drained: 1200 events go as 500, 500 and 200.
    if (static_cast<int>(batch.size()) < kBatch) return;
  }
}

}  // namespace engine
