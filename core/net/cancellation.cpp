#include "net/cancellation.hpp"

#include <algorithm>
#include <vector>

namespace pelio::net {

void CancelToken::cancel() {
  cancelled_.store(true, std::memory_order_release);
  std::lock_guard lock(mutex_);
  if (waker_) waker_();
}

void CancelToken::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void CancelToken::clear_waker() {
  // Taking the mutex also waits for a waker call in progress to finish,
  // so the transfer may free what the waker points at once this returns.
  std::lock_guard lock(mutex_);
  waker_ = nullptr;
}

CancellationRegistry::Registration::Registration(CancellationRegistry* registry, std::string id,
                                                 std::shared_ptr<CancelToken> token)
    : registry_(registry), id_(std::move(id)), token_(std::move(token)) {}

CancellationRegistry::Registration::~Registration() {
  if (registry_) registry_->leave(id_, token_.get());
}

CancellationRegistry::Registration CancellationRegistry::enter(const std::string& id) {
  auto token = std::make_shared<CancelToken>();
  if (id.empty()) return Registration(nullptr, id, std::move(token));
  std::lock_guard lock(mutex_);
  if (take_early_cancel(id)) token->cancel();
  running_.emplace(id, token);
  return Registration(this, id, std::move(token));
}

void CancellationRegistry::cancel(const std::string& id) {
  if (id.empty()) return;
  std::vector<std::shared_ptr<CancelToken>> targets;
  {
    std::lock_guard lock(mutex_);
    const auto [first, last] = running_.equal_range(id);
    for (auto it = first; it != last; ++it) targets.push_back(it->second);
    if (targets.empty() && std::find(early_cancels_.begin(), early_cancels_.end(), id) == early_cancels_.end()) {
      early_cancels_.push_back(id);
      if (early_cancels_.size() > kRememberedEarlyCancels) early_cancels_.pop_front();
    }
  }
  for (const auto& token : targets) token->cancel();
}

void CancellationRegistry::leave(const std::string& id, const CancelToken* token) {
  std::lock_guard lock(mutex_);
  const auto [first, last] = running_.equal_range(id);
  for (auto it = first; it != last; ++it) {
    if (it->second.get() == token) {
      running_.erase(it);
      return;
    }
  }
}

bool CancellationRegistry::take_early_cancel(const std::string& id) {
  const auto it = std::find(early_cancels_.begin(), early_cancels_.end(), id);
  if (it == early_cancels_.end()) return false;
  early_cancels_.erase(it);
  return true;
}

}  // namespace pelio::net
