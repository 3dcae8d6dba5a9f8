#pragma once
#include <mupdf/fitz.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>

#include "pdf/mupdf_call.hpp"

namespace pelio::pdf {

// How much processor time the text or the drawing of one page may take. A
// page past it is given up (a gap in the text, a page that says it cannot
// be shown), so one pathological page cannot hold a whole open hostage.
// It is the working thread's own CPU time, so a busy machine does not make
// an ordinary page too slow; the wall clock only backs it up, at
// kWallClockFactor times the limit (for work that waits rather than runs).
inline constexpr std::chrono::milliseconds kPageTimeLimit{5000};
inline constexpr int kWallClockFactor = 6;

// How much memory the work on one page may hold at once (its bitmaps,
// decoded images, transparency groups …). An allocation past it is refused
// and stops the page: a page that would take gigabytes fails instead.
inline constexpr std::size_t kPageMemoryBudget = std::size_t{1} << 30;

// One page's work was stopped: by its time limit, by its memory budget, or
// because its document closed.
class PageAborted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A MuPDF cookie that asks the work it is passed to to stop once the
// calling thread has spent `limit` of processor time on it (or the wall
// clock backstop has passed), once the work holds more than `budget`
// bytes, or once `*closed` becomes true. One shared watcher thread serves
// every armed cookie; the cookie is disarmed before it goes away, so the
// watcher never touches a dead one. The cookie belongs to the thread that
// made it and must go away on that thread.
class PageCookie {
 public:
  explicit PageCookie(std::chrono::milliseconds limit, const std::atomic<bool>* closed = nullptr,
                      std::size_t budget = kPageMemoryBudget);
  PageCookie(const PageCookie&) = delete;
  PageCookie& operator=(const PageCookie&) = delete;
  ~PageCookie();

  fz_cookie* get() { return &cookie_; }
  bool stopped() const noexcept { return cookie_.abort != 0; }
  // Throws PageAborted, naming the reason, when the work was stopped (its result is partial).
  void check(const char* what) const;

  // Runs `work`, which uses this cookie; a stopped run (whether MuPDF
  // noticed the cookie or failed for want of memory) throws PageAborted.
  template <class Work>
  auto run(const char* what, Work&& work) {
    try {
      auto result = work();
      check(what);
      return result;
    } catch (const MupdfError&) {
      check(what);
      throw;
    }
  }

  enum class Stop { None, Time, Memory, Closed };
  // Asks the work to stop; the first reason given is kept. Any thread.
  void stop(Stop reason) noexcept;

 private:
  friend bool page_may_allocate(std::size_t bytes) noexcept;
  friend void page_allocated(std::size_t bytes) noexcept;
  friend void page_freed(std::size_t bytes) noexcept;

  fz_cookie cookie_{};
  std::atomic<Stop> reason_{Stop::None};
  std::size_t budget_;
  std::size_t held_ = 0;  // bytes allocated by this work and not yet freed (its own thread only)
  PageCookie* outer_;     // the calling thread's cookie before this one
};

// True on a thread whose current page work has been told to stop. MuPDF
// runs some content without a cookie (the glyph procedures of Type 3 fonts
// are prepared when the font loads), so our allocator refuses memory to
// such a thread: the work then fails at once instead of running on.
bool page_work_stopped() noexcept;

// The allocator's accounting for the calling thread's page work (each does
// nothing outside page work). page_may_allocate is false when the work was
// stopped, or when `bytes` more would break its budget (which stops it).
bool page_may_allocate(std::size_t bytes) noexcept;
void page_allocated(std::size_t bytes) noexcept;
void page_freed(std::size_t bytes) noexcept;

}  // namespace pelio::pdf
