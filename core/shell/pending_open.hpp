#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace pelio::shell {

// Open-with state of the process. Until the page first asks for the pending
// file, openable paths are collected (only the newest is kept); from then on
// every path is delivered at once as an "open-file" event.
class PendingOpen {
 public:
  enum class Outcome { Stored, Deliver };

  // A path arrived from the desktop. Returns Deliver when the page is ready
  // and the caller must send the event; otherwise the path is now pending.
  Outcome receive(std::string path);

  // Used by the start-up hook for the command line: stores without looking
  // at the ready flag (the hook runs before the page can be ready).
  void store(std::string path);

  // The page's `take_pending_open_file`: marks the page ready first, then
  // takes the pending path. The order guarantees no path is lost between
  // the two: one that arrives meanwhile is either taken here or delivered.
  std::optional<std::string> take();

  bool ready() const { return ready_.load(); }

 private:
  std::mutex mutex_;
  std::optional<std::string> path_;
  std::atomic<bool> ready_{false};
};

}  // namespace pelio::shell
