#include "pdf/page_cookie.hpp"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pelio::pdf {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

// Processor time cannot be waited for, only looked at: while any cookie is
// armed the watcher looks this often.
constexpr std::chrono::milliseconds kPoll{50};

// The processor time a thread has used, read through its clock id.
std::optional<nanoseconds> cpu_time(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return std::nullopt;
  return std::chrono::seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

std::optional<clockid_t> calling_thread_clock() {
  clockid_t clock{};
  if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return std::nullopt;
  return clock;
}

class CookieWatcher {
 public:
  struct Entry {
    Clock::time_point wall_deadline;
    std::optional<clockid_t> cpu_clock;  // the working thread's processor-time clock
    nanoseconds cpu_deadline{};
    const std::atomic<bool>* closed = nullptr;
  };

  static CookieWatcher& instance() {
    static CookieWatcher watcher;
    return watcher;
  }

  void arm(PageCookie* cookie, Entry entry) {
    {
      std::lock_guard lock(mutex_);
      armed_[cookie] = entry;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  void disarm(PageCookie* cookie) {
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
    Clock::time_point next = Clock::now() + kPoll;
    for (const auto& [cookie, entry] : armed_) next = std::min(next, entry.wall_deadline);
    return next;
  }

  // Called with the mutex held: a cookie is disarmed (under the same mutex)
  // before its thread ends, so its thread's clock is still valid here.
  static std::optional<PageCookie::Stop> due(const Entry& entry) {
    if (entry.closed && entry.closed->load()) return PageCookie::Stop::Closed;
    if (Clock::now() >= entry.wall_deadline) return PageCookie::Stop::Time;
    if (entry.cpu_clock) {
      const auto used = cpu_time(*entry.cpu_clock);
      if (used && *used >= entry.cpu_deadline) return PageCookie::Stop::Time;
    }
    return std::nullopt;
  }

  void fire_due() {
    for (auto it = armed_.begin(); it != armed_.end();) {
      if (const auto reason = due(it->second)) {
        it->first->stop(*reason);
        it = armed_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<PageCookie*, Entry> armed_;
  std::thread thread_;
  bool stopping_ = false;
};

thread_local PageCookie* active_cookie = nullptr;

const char* reason_text(PageCookie::Stop reason) {
  switch (reason) {
    case PageCookie::Stop::Memory:
      return " needed too much memory and was stopped";
    case PageCookie::Stop::Closed:
      return " was stopped: the document was closed";
    case PageCookie::Stop::Time:
    case PageCookie::Stop::None:
      break;
  }
  return " took too long and was stopped";
}

}  // namespace

PageCookie::PageCookie(std::chrono::milliseconds limit, const std::atomic<bool>* closed, std::size_t budget)
    : budget_(budget), outer_(active_cookie) {
  CookieWatcher::Entry entry;
  entry.wall_deadline = Clock::now() + limit * kWallClockFactor;
  entry.closed = closed;
  entry.cpu_clock = calling_thread_clock();
  const auto start = entry.cpu_clock ? cpu_time(*entry.cpu_clock) : std::nullopt;
  if (start) {
    entry.cpu_deadline = *start + limit;
  } else {
    entry.cpu_clock.reset();
    entry.wall_deadline = Clock::now() + limit;  // without a processor clock the wall clock is the limit
  }
  CookieWatcher::instance().arm(this, entry);
  active_cookie = this;
}

PageCookie::~PageCookie() {
  active_cookie = outer_;
  CookieWatcher::instance().disarm(this);
}

void PageCookie::stop(Stop reason) noexcept {
  Stop none = Stop::None;
  reason_.compare_exchange_strong(none, reason);
  // MuPDF polls this plain int between operators; the store is all it needs.
  cookie_.abort = 1;
}

void PageCookie::check(const char* what) const {
  if (cookie_.abort) throw PageAborted(std::string(what) + reason_text(reason_.load()));
}

bool page_work_stopped() noexcept {
  const PageCookie* cookie = active_cookie;
  return cookie && cookie->stopped();
}

bool page_may_allocate(std::size_t bytes) noexcept {
  PageCookie* cookie = active_cookie;
  if (!cookie) return true;
  if (cookie->stopped()) return false;
  if (bytes > cookie->budget_ || cookie->held_ > cookie->budget_ - bytes) {
    cookie->stop(PageCookie::Stop::Memory);
    return false;
  }
  return true;
}

void page_allocated(std::size_t bytes) noexcept {
  if (PageCookie* cookie = active_cookie) cookie->held_ += bytes;
}

// Blocks made before the work (or on another thread) may be freed during it:
// the count never goes below nothing.
void page_freed(std::size_t bytes) noexcept {
  if (PageCookie* cookie = active_cookie) cookie->held_ -= std::min(bytes, cookie->held_);
}

}  // namespace pelio::pdf
