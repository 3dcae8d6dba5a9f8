#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pelio::net {

// The cancel flag of one running request. `cancel` may come from any
// thread; the waker (set by the transfer while it waits on the network)
// interrupts that wait so a cancel takes effect at once.
class CancelToken {
 public:
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
  void cancel();

  void set_waker(std::function<void()> waker);
  void clear_waker();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::function<void()> waker_;
};

// Installs a waker for the lifetime of the guard.
class WakerGuard {
 public:
  WakerGuard(CancelToken& token, std::function<void()> waker) : token_(token) {
    token_.set_waker(std::move(waker));
  }
  WakerGuard(const WakerGuard&) = delete;
  WakerGuard& operator=(const WakerGuard&) = delete;
  ~WakerGuard() { token_.clear_waker(); }

 private:
  CancelToken& token_;
};

// Running requests by id. A cancel for an id that is not running yet is
// remembered (a bounded number of them), so a request whose cancel overtook
// it fails as soon as it starts instead of running to the end.
class CancellationRegistry {
 public:
  // Keeps a request registered under its id while alive.
  class Registration {
   public:
    Registration(CancellationRegistry* registry, std::string id, std::shared_ptr<CancelToken> token);
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

    CancelToken& token() const { return *token_; }

   private:
    CancellationRegistry* registry_;
    std::string id_;
    std::shared_ptr<CancelToken> token_;
  };

  // An empty id gives a token nobody else can reach.
  Registration enter(const std::string& id);
  void cancel(const std::string& id);

  static constexpr size_t kRememberedEarlyCancels = 256;

 private:
  void leave(const std::string& id, const CancelToken* token);
  bool take_early_cancel(const std::string& id);  // caller holds mutex_

  std::mutex mutex_;
  std::multimap<std::string, std::shared_ptr<CancelToken>> running_;
  std::deque<std::string> early_cancels_;  // oldest first
};

}  // namespace pelio::net
