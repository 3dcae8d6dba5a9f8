/*
 * Stores, reads and removes token records through libsecret's asynchronous password calls. Each
 * operation hands KeyringCalls a function that starts the call, gets the finished result back and
 * passes it to the matching libsecret finish function. Records travel as the JSON text of
 * token_record_json, and errors go through one function that turns them into CloudError.
 */
#include "cloud/token_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "cloud/cloud_error.hpp"
#include "cloud/keyring_calls.hpp"

namespace pelio::cloud {
namespace {

const SecretSchema* schema() {
  // Static, so the schema stays valid for calls still running. With SECRET_SCHEMA_NONE the schema
  // name takes part in matching: changing it would leave existing records unfound. The entry with
  // a null name ends the attribute list.
  static const SecretSchema kSchema = {"app.pelio.Reader.CloudTokens",
                                       SECRET_SCHEMA_NONE,
                                       {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                       0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct SecretFree {
  // secret_password_free wipes the text before releasing it, which g_free would not do.
  void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

std::string entry_name(const std::string& provider_key) { return "tokens:" + provider_key; }

// Every cancellation is the time limit's or the closing application's.
[[noreturn]] void fail(const char* what, GError* raw) {
  // Takes ownership of the error, so it is freed while the exception leaves. It may be null, when
  // a call failed without giving a reason.
  const ErrorPtr error(raw);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) throw CloudError("The keyring did not answer");
  throw CloudError(std::string(what) + (error ? error->message : "the keyring refused"));
}

}  // namespace

TokenStore::TokenStore(std::chrono::milliseconds limit) : calls_(std::make_unique<KeyringCalls>(limit)) {}

// Defined here because unique_ptr needs the complete KeyringCalls to delete it, and the header
// only declares that class.
TokenStore::~TokenStore() = default;

void TokenStore::cancel_all() { calls_->cancel_all(); }

std::optional<TokenRecord> TokenStore::load(const std::string& provider_key) {
  const std::string name = entry_name(provider_key);
  const auto result = calls_->run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    // The attributes are name and value pairs ended by nullptr; without it libsecret would read
    // past the arguments.
    secret_password_lookup(schema(), cancellable, done, data, "name", name.c_str(), nullptr);
  });
  GError* error = nullptr;
  const SecretPtr secret(secret_password_lookup_finish(result.get(), &error));
  if (error) fail("No keyring available: ", error);
  // No secret and no error means that nothing is stored for this provider, which is not a failure.
  if (!secret) return std::nullopt;
  return token_record_from_json(secret.get());
}

void TokenStore::save(const std::string& provider_key, const TokenRecord& record) {
  const std::string name = entry_name(provider_key);
  const std::string label = "Pelio Reader cloud sign-in (" + provider_key + ")";
  const std::string secret = token_record_json(record);
  const auto result = calls_->run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), cancellable, done, data,
                          "name", name.c_str(), nullptr);
  });
  GError* error = nullptr;
  const gboolean stored = secret_password_store_finish(result.get(), &error);
  // A false result counts as a failure even without an error, so a record is never taken as saved
  // when it wasn't.
  if (error || !stored) fail("No keyring available: ", error);
}

bool TokenStore::erase(const std::string& provider_key) {
  const std::string name = entry_name(provider_key);
  const auto result = calls_->run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_password_clear(schema(), cancellable, done, data, "name", name.c_str(), nullptr);
  });
  GError* error = nullptr;
  // False without an error means that no entry matched.
  const gboolean removed = secret_password_clear_finish(result.get(), &error);
  if (error) fail("Could not remove the sign-in from the keyring: ", error);
  return removed;
}

}  // namespace pelio::cloud
