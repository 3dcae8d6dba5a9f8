#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelio::shell {

using Json = nlohmann::json;

// Where a command's handler runs. Most run on the worker pool; the few that
// touch the desktop (dialogs, the window) run on the main loop; `Immediate`
// answers synchronously on the main loop before anything else is queued.
enum class CommandThread { Worker, Main, Immediate };

// A failure whose message reaches the page unchanged as the rejection text.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one table of bridge commands: name -> handler(args) -> result.
// Handlers signal failure by throwing; the exception's text is the reply.
class CommandRegistry {
 public:
  using Handler = std::function<Json(const Json& args)>;
  struct Command {
    Handler handler;
    CommandThread thread = CommandThread::Worker;
  };

  // Registers `name`; a second registration of the same name is a
  // programming error and throws std::logic_error.
  void add(std::string name, Handler handler, CommandThread thread = CommandThread::Worker);

  const Command* find(std::string_view name) const;

  // Runs a command on the calling thread (tests, and the host's dispatcher
  // once it has picked the thread). Throws CommandError for an unknown name.
  Json invoke(std::string_view name, const Json& args) const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// Typed access to a command's named arguments with clear messages.
std::string require_string(const Json& args, std::string_view key);
const Json& require_field(const Json& args, std::string_view key);

}  // namespace pelio::shell
