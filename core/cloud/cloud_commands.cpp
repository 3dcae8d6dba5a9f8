/*
 * Puts five cloud commands in the registry, which share one CloudService and go through
 * cloud_call, so their failures reach the caller as CommandError. Connect, pull and push build a
 * Connection for the length of the command, while the service keeps what must last between
 * commands: the remote state seen by the last pull, the pending sign-in and the closing flag. A
 * sync takes two commands: pull records the remote state under the provider's key, and push
 * refuses to run without that record and drops it once it succeeds. Link marks, sync metadata and
 * known book ids share one "meta:" entry per provider in the cloud file.
 */
#include "cloud/cloud_commands.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "cloud/cloud_error.hpp"
#include "cloud/cloud_sync.hpp"
#include "cloud/google_drive.hpp"
#include "cloud/library_sync.hpp"
#include "cloud/one_drive.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_service.hpp"

namespace pelio::cloud {
namespace {

using shell::CommandError;
using shell::Json;

constexpr const char* kCloudFile = "pelio-cloud.json";
constexpr const char* kSettingsFile = "pelio-settings.json";

// The ids of the books the last push carried, kept beside the sync metadata.
std::set<std::string> read_known_books(shell::SettingsFile& store, const std::string& key) {
  std::set<std::string> ids;
  const auto meta = store.get("meta:" + key);
  // The check for "books" must come before the indexing, because operator[] on a const Json needs
  // the key to exist. A missing or misshapen entry gives an empty set, as if no push had been
  // made.
  if (!meta || !meta->is_object() || !meta->contains("books") || !(*meta)["books"].is_array()) return ids;
  for (const auto& id : (*meta)["books"])
    if (id.is_string()) ids.insert(id.get<std::string>());
  return ids;
}

void write_known_books(shell::SettingsFile& store, const std::string& key, const std::set<std::string>& ids) {
  // Starts from the stored object so that only "books" is replaced; the link mark and the sync
  // metadata under the same key survive.
  auto meta = store.get("meta:" + key).value_or(Json::object());
  if (!meta.is_object()) meta = Json::object();
  meta["books"] = ids;
  store.set("meta:" + key, meta);
  store.save();
}

// The objects one command needs to talk to one provider.
struct Connection {
  // The members are built in the order they are declared, and each is handed to a later one, so
  // that order must stay. The token lambda keeps `this` and a reference to `provider`: a
  // Connection must stay where it was built, and the Provider must outlive it.
  Connection(const Provider& provider, TokenStore& store, bool allow_loopback_http)
      : client(cloud_http_options(allow_loopback_http)),
        tokens(store, client),
        http(client, [this, &provider](bool fresh) {
          // DriveHttp passes true after a 401, which forces a refresh even if the stored token
          // still looks valid.
          return fresh ? tokens.refresh(provider).access_token : tokens.valid_token(provider);
        }) {
    // Any key other than "onedrive" gets the Google Drive client, so a further provider needs its
    // own branch here.
    if (provider.key == "onedrive") drive = std::make_unique<OneDrive>(http, provider.api_origin);
    else drive = std::make_unique<GoogleDrive>(http, provider.api_origin);
  }

  net::HttpClient client;
  TokenService tokens;
  DriveHttp http;
  std::unique_ptr<CloudDrive> drive;
};

class CloudService {
 public:
  explicit CloudService(shell::CoreContext& context)
      : context_(context), database_(context.paths.config_dir / "pelio.db") {}

  // Answers the first provider that is configured, marked as linked and has a stored refresh
  // token. `active` points into `all`, which must therefore live until the answer is built.
  Json status() {
    const auto all = providers();
    const Provider* active = nullptr;
    for (const Provider& p : all) {
      // The keyring is only asked about a provider linked here, so a user who
      // never linked one is never asked to unlock it.
      if (!p.configured() || !marked_linked(p.key)) continue;
      // The mark in the cloud file is not enough: if the token record is gone or has no refresh
      // token, the search goes on to the next provider.
      const auto record = store_.load(p.key);
      if (record && !record->refresh_token.empty()) {
        active = &p;
        break;
      }
    }
    Json list = Json::array();
    for (const Provider& p : all) list.push_back({{"key", p.key}, {"label", p.label}, {"configured", p.configured()}});
    if (!active) return {{"active", nullptr}, {"label", ""}, {"lastSync", 0}, {"providers", list}};
    return {{"active", active->key},
            {"label", active->label},
            {"lastSync", read_sync_meta(*cloud_file(), active->key).last_sync},
            {"providers", list}};
  }

  Json connect(const std::string& key) {
    const Provider p = provider(key);
    Connection connection(p, store_, allow_loopback_http());
    // One sign-in at a time: a new one ends the wait of the last, which
    // would otherwise hold a worker thread for its whole five minutes.
    const auto cancel = std::make_shared<SignInCancel>();
    {
      // The lock covers only the swap, not the sign-in that follows. Holding it while the browser
      // is open would block close() and a newer connect(), the two callers that can cancel this
      // wait.
      std::lock_guard lock(mutex_);
      if (pending_sign_in_) pending_sign_in_->cancel();
      // A connect that starts after close() gets a flag that is already cancelled, so it does not
      // wait for the browser.
      if (closed_) cancel->cancel();
      pending_sign_in_ = cancel;
    }
    const SignInResult signed_in =
        sign_in(p, [this](const std::string& url) { context_.open(url); }, LoopbackOptions{}, cancel.get());
    context_.emit("cloud-sign-in", {{"provider", p.key}, {"step", "finishing"}});
    connection.tokens.exchange(p, signed_in);
    // Reached only if the exchange did not throw, so a failed or cancelled sign-in leaves no new
    // link mark.
    mark_linked(p.key);
    return {{"active", p.key}, {"label", p.label}};
  }

  // The application is closing: the browser sign-in and keyring calls end
  // now, and later ones at once, so that no worker is left waiting on them.
  void close() {
    {
      std::lock_guard lock(mutex_);
      // Set under the same lock that connect() uses to publish its cancel flag. Whichever comes
      // first, either connect() sees closed_ or this call finds the pending sign-in.
      closed_ = true;
      if (pending_sign_in_) pending_sign_in_->cancel();
    }
    store_.cancel_all();
  }

  void disconnect(const std::string& key) {
    const Provider p = provider(key);
    {
      std::lock_guard lock(mutex_);
      // Forgets the last pull, so a push after linking again has to pull first.
      pulled_.erase(p.key);
    }
    // The metadata goes even when the keyring refuses, so a later link starts clean.
    auto meta = cloud_file();
    // Removes the whole entry: link mark, known books and sync metadata. With no remembered file
    // id, the next pull merges the remote file even if it was merged before.
    meta->erase("meta:" + p.key);
    meta->save();
    store_.erase(p.key);
  }

  Json pull(const std::string& key) {
    const Provider p = provider(key);
    Connection connection(p, store_, allow_loopback_http());
    auto meta = cloud_file();
    LocalLibrary library{database_, context_.paths.books_dir, *context_.stores.open(kSettingsFile)};
    // Stays empty when the apply hook is not called, that is when there is no remote file or it is
    // the version last synced. The answer then has null parts and no added books.
    std::optional<PulledBackup> merged;
    // The build hook is left empty because only CloudSync::pull() runs here; push() on this object
    // would call an empty function and throw.
    BackupHooks hooks{{}, [&](const std::string& text, const SyncMeta&) {
                        merged = merge_pulled_backup(library, text, read_known_books(*meta, p.key));
                      }};
    const auto pulled = CloudSync(*connection.drive, *meta, p.key, hooks).pull();
    {
      std::lock_guard lock(mutex_);
      // Stored even when no remote file was found. An entry holding nullopt lets push() create the
      // file, whereas no entry at all means that no pull took place. If the pull throws, the
      // earlier entry stays.
      pulled_[p.key] = pulled;
    }
    if (!merged) return {{"parts", nullptr}, {"booksAdded", 0}};
    return {{"parts", merged->page_parts}, {"booksAdded", merged->books_added}};
  }

  Json push(const std::string& key) {
    const Provider p = provider(key);
    std::optional<RemoteFile> pulled;
    {
      std::lock_guard lock(mutex_);
      const auto it = pulled_.find(p.key);
      if (it == pulled_.end()) throw CloudError("Pull before pushing");
      // Copied out so that the lock is not held during the network requests.
      pulled = it->second;
    }
    Connection connection(p, store_, allow_loopback_http());
    auto meta = cloud_file();
    LocalLibrary library{database_, context_.paths.books_dir, *context_.stores.open(kSettingsFile)};
    std::set<std::string> pushed_books;
    BackupHooks hooks{[&] {
                        // The ids are collected where the backup is built, but saved only after
                        // the upload has succeeded. A failed push leaves the old list in place.
                        pushed_books = library_book_ids(database_);
                        return build_library_backup(library);
                      },
                      {}};
    try {
      CloudSync(*connection.drive, *meta, p.key, hooks).push(pulled);
    } catch (const RemoteChanged&) {
      // An expected outcome, not an error. The pulled_ entry stays as it was, so pushing again
      // without a pull meets the same mismatch while the remote still differs from it.
      return {{"changed", true}};
    }
    write_known_books(*meta, p.key, pushed_books);
    std::lock_guard lock(mutex_);
    // One pull allows one successful push; the next sync has to begin with cloud_pull again.
    pulled_.erase(p.key);
    return {{"changed", false}, {"lastSync", read_sync_meta(*meta, p.key).last_sync}};
  }

 private:
  // "linked": true in the provider's metadata: not a secret, only a note
  // that a token record was stored for it.
  bool marked_linked(const std::string& key) {
    const auto meta = cloud_file()->get("meta:" + key);
    return meta && meta->is_object() && meta->value("linked", false);
  }
  void mark_linked(const std::string& key) {
    auto file = cloud_file();
    auto meta = file->get("meta:" + key).value_or(Json::object());
    if (!meta.is_object()) meta = Json::object();
    meta["linked"] = true;
    file->set("meta:" + key, meta);
    file->save();
  }

  Json settings() { return context_.stores.open(kSettingsFile)->entries(); }
  std::vector<Provider> providers() { return providers_from_settings(settings()); }
  std::shared_ptr<shell::SettingsFile> cloud_file() { return context_.stores.open(kCloudFile); }

  // Plain http to 127.0.0.1 is for local test services only.
  bool allow_loopback_http() {
    const Json all = settings();
    const auto it = all.find("pelio_cloud_allow_loopback_http");
    // Only the string "1" turns this on; the number 1 or true does not match.
    return it != all.end() && *it == "1";
  }

  Provider provider(const std::string& key) {
    const auto all = providers();
    const Provider* found = find_provider(all, key);
    if (!found) throw CloudError("Unknown cloud provider: " + key);
    if (!found->configured()) throw CloudError(found->label + " is not configured");
    // Returns a copy, because `found` points into the local list.
    return *found;
  }

  shell::CoreContext& context_;
  storage::LibraryDatabase database_;
  TokenStore store_;
  // Guards pulled_, pending_sign_in_ and closed_.
  std::mutex mutex_;
  std::map<std::string, std::optional<RemoteFile>> pulled_;
  std::shared_ptr<SignInCancel> pending_sign_in_;
  bool closed_ = false;
};

// Lets a CommandError through unchanged and turns other standard exceptions, CloudError among
// them, into a CommandError with the same text.
template <class Work>
Json cloud_call(Work&& work) {
  try {
    return work();
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError(error.what());
  }
}

}  // namespace

void register_cloud_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  // The closing hook and the command handlers share ownership of the service. It keeps a reference
  // to `context`, which must outlive them.
  const auto service = std::make_shared<CloudService>(context);
  context.closing.add([service] { service->close(); });
  registry.add("cloud_status", [service](const Json&) { return cloud_call([&] { return service->status(); }); });
  registry.add("cloud_connect", [service](const Json& args) {
    return cloud_call([&] { return service->connect(shell::require_string(args, "provider")); });
  });
  registry.add("cloud_disconnect", [service](const Json& args) {
    return cloud_call([&]() -> Json {
      service->disconnect(shell::require_string(args, "provider"));
      return nullptr;
    });
  });
  registry.add("cloud_pull", [service](const Json& args) {
    return cloud_call([&] { return service->pull(shell::require_string(args, "provider")); });
  });
  registry.add("cloud_push", [service](const Json& args) {
    return cloud_call([&] { return service->push(shell::require_string(args, "provider")); });
  });
}

}  // namespace pelio::cloud
