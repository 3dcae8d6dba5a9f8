/*
 * Takes JSON text messages posted by the page, runs the command each one names, and sends back its
 * result or an error; events travel the other way as calls into the page's script. A message is
 * parsed and looked up on arrival, then its handler runs in place, from the main loop or on a
 * worker, as the command's registration says. Whatever the route, the handler's result is turned
 * into text by the same steps and answered through a shared reply object. Oversized results are
 * left in the blob store, and the page gets a reference to them instead.
 */
#include "bridge.hpp"

#include <memory>

#include "gobject_ptr.hpp"
#include "main_loop.hpp"
#include "shell/bridge_request.hpp"

namespace pelio::host {
namespace {

using shell::Json;

// A reply that must be answered exactly once, on the main loop.
class PendingReply {
 public:
  // Takes its own references on the reply and the context, because a queued command answers after
  // the signal handler has returned.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(ref_object(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }

  void succeed(const std::string& text) {
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }
  void fail(const std::string& message) { webkit_script_message_reply_return_error_message(reply_, message.c_str()); }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

struct Outcome {
  bool ok = false;
  std::string reply;  // the result as JSON text, or a large-reply reference
  std::string error;
};

// Replies above this size travel as a blob the page reads through the
// pelio:// scheme: a message reply is copied and converted several times on
// its way into the page, which costs seconds for a few megabytes.
constexpr size_t kLargeReply = 256 * 1024;
// JSON output escapes control characters, so an ordinary reply can't begin with a raw \001 and be
// mistaken for a reference.
constexpr std::string_view kLargeReplyMark = "\001blob:";

// A text of exactly 262144 bytes still goes inline. One of 300000 bytes stored under the id 7
// would be answered as the mark followed by "7:300000". The size is read before the text is moved
// away.
std::string reply_text(shell::BlobStore& blobs, const Json& result) {
  std::string text = result.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() <= kLargeReply) return text;
  const size_t size = text.size();
  const std::string id = blobs.add(shell::make_memory_blob(std::move(text)));
  return std::string(kLargeReplyMark) + id + ":" + std::to_string(size);
}

// Serialising the result happens inside the try as well, so a failure there also reaches the page
// as an error rather than escaping into a worker or a GLib callback.
Outcome run_command(const shell::CommandRegistry::Command& command, const Json& args, shell::BlobStore& blobs) {
  try {
    return {true, reply_text(blobs, command.handler(args)), {}};
  } catch (const std::exception& e) {
    return {false, {}, e.what()};
  } catch (...) {
    return {false, {}, "Unknown error"};
  }
}

void answer(PendingReply& reply, const Outcome& outcome) {
  if (outcome.ok) {
    reply.succeed(outcome.reply);
  } else {
    reply.fail(outcome.error);
  }
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* content_manager, const shell::CommandRegistry& commands,
               shell::WorkerPool& workers, shell::BlobStore& blobs)
    : commands_(commands), workers_(workers), blobs_(blobs) {
  // Connected before the handler is registered, so no message can arrive unheard. The signal's
  // detail has to match kHandlerName.
  g_signal_connect(content_manager, "script-message-with-reply-received::pelio", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, kHandlerName, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->handle(message, reply);
  return TRUE;
}

void Bridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Created ahead of the checks so that each early return below can answer through it.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  if (!jsc_value_is_string(message)) {
    pending->fail("Malformed message: expected a JSON string");
    return;
  }
  const std::string text = take_string(jsc_value_to_string(message));
  auto parsed = shell::parse_bridge_request(text);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    pending->fail(*error);
    return;
  }
  auto& request = std::get<shell::BridgeRequest>(parsed);
  const std::string& name = request.name;
  const Json args = std::move(request.args);
  // Queued tasks keep this pointer, so the registry entry must stay in place until they have run.
  const auto* command = commands_.find(name);
  if (!command) {
    pending->fail("Unknown command: " + name);
    return;
  }

  switch (command->thread) {
    case shell::CommandThread::Immediate:
      answer(*pending, run_command(*command, args, blobs_));
      break;
    case shell::CommandThread::Main:
      run_on_main([this, pending, command, args] { answer(*pending, run_command(*command, args, blobs_)); });
      break;
    case shell::CommandThread::Worker:
      // The reply is moved to the main loop so its last reference is
      // always dropped there, never on the worker.
      workers_.post([this, pending, command, args]() mutable {
        // The result is serialised on the worker too, leaving only finished text for the main
        // loop.
        auto outcome = std::make_shared<Outcome>(run_command(*command, args, blobs_));
        run_on_main([pending = std::move(pending), outcome] { answer(*pending, *outcome); });
      });
      break;
  }
}

// The payload becomes text before queueing, so the caller's object need not outlive the call. The
// view is checked on delivery: an event that finds no window is dropped.
void Bridge::emit(const std::string& event, const Json& payload) {
  std::string payload_text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
  run_on_main([this, event, payload_text = std::move(payload_text)] {
    if (!view_) return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // Name and payload are passed as arguments, not pasted into the script, so quotes in them need
    // no escaping.
    g_variant_dict_insert(&arguments, "name", "s", event.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload_text.c_str());
    webkit_web_view_call_async_javascript_function(
        view_, "if (window.__pelioHostEvent) window.__pelioHostEvent(name, payload);", -1,
        g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace pelio::host
