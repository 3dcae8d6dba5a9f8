#include "pdf/page_cookie.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace pelio::pdf {
namespace {

using Clock = std::chrono::steady_clock;

// While a watched document may close, the watcher looks this often.
constexpr std::chrono::milliseconds kClosedPoll{100};

class CookieWatcher {
 public:
  static CookieWatcher& instance() {
    static CookieWatcher watcher;
    return watcher;
  }

  void arm(fz_cookie* cookie, Clock::time_point deadline, const std::atomic<bool>* closed) {
    {
      std::lock_guard lock(mutex_);
      armed_[cookie] = Entry{deadline, closed};
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  void disarm(fz_cookie* cookie) {
    std::lock_guard lock(mutex_);
    armed_.erase(cookie);
  }

  ~CookieWatcher() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Entry {
    Clock::time_point deadline;
    const std::atomic<bool>* closed;
  };

  CookieWatcher() = default;

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (armed_.empty()) {
        wake_.wait(lock);
        continue;
      }
      wake_.wait_until(lock, next_look());
      fire_due();
    }
  }

  Clock::time_point next_look() const {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [cookie, entry] : armed_) {
      next = std::min(next, entry.deadline);
      if (entry.closed) next = std::min(next, Clock::now() + kClosedPoll);
    }
    return next;
  }

  void fire_due() {
    const auto now = Clock::now();
    for (auto it = armed_.begin(); it != armed_.end();) {
      const bool closed = it->second.closed && it->second.closed->load();
      if (closed || now >= it->second.deadline) {
        // MuPDF polls this plain int between operators; the store is all it needs.
        it->first->abort = 1;
        it = armed_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<fz_cookie*, Entry> armed_;
  std::thread thread_;
  bool stopping_ = false;
};

thread_local const fz_cookie* active_cookie = nullptr;

}  // namespace

PageCookie::PageCookie(std::chrono::milliseconds limit, const std::atomic<bool>* closed) : outer_(active_cookie) {
  CookieWatcher::instance().arm(&cookie_, Clock::now() + limit, closed);
  active_cookie = &cookie_;
}

PageCookie::~PageCookie() {
  active_cookie = outer_;
  CookieWatcher::instance().disarm(&cookie_);
}

bool page_work_stopped() noexcept {
  const fz_cookie* cookie = active_cookie;
  return cookie && cookie->abort;
}

void PageCookie::check(const char* what) const {
  if (cookie_.abort) throw PageAborted(std::string(what) + " took too long and was stopped");
}

}  // namespace pelio::pdf
