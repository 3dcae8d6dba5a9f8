#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace pelio::shell {

// What must end before the application waits for its worker threads at
// exit: waits on outside parties (the browser's sign-in, the keyring) that
// could otherwise hold a worker, and with it the exit, indefinitely.
// Thread-safe.
class Closing {
 public:
  // `stop` ends the module's waits now and makes later ones end at once.
  void add(std::function<void()> stop);
  // Runs every `stop` (once); later `add`s run theirs at once.
  void close();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> stops_;
  bool closed_ = false;
};

}  // namespace pelio::shell
