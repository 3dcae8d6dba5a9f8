#include "cloud/token_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "cloud/cloud_error.hpp"

namespace pelio::cloud {
namespace {

const SecretSchema* schema() {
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
  void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

std::string entry_name(const std::string& provider_key) { return "tokens:" + provider_key; }

[[noreturn]] void fail(const char* what, GError* raw) {
  const ErrorPtr error(raw);
  throw CloudError(std::string(what) + (error ? error->message : "the keyring refused"));
}

}  // namespace

std::optional<TokenRecord> TokenStore::load(const std::string& provider_key) {
  GError* error = nullptr;
  const SecretPtr secret(
      secret_password_lookup_sync(schema(), nullptr, &error, "name", entry_name(provider_key).c_str(), nullptr));
  if (error) fail("No keyring available: ", error);
  if (!secret) return std::nullopt;
  return token_record_from_json(secret.get());
}

void TokenStore::save(const std::string& provider_key, const TokenRecord& record) {
  GError* error = nullptr;
  const std::string name = entry_name(provider_key);
  const std::string label = "Pelio Reader cloud sign-in (" + provider_key + ")";
  const std::string secret = token_record_json(record);
  const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                     nullptr, &error, "name", name.c_str(), nullptr);
  if (error || !stored) fail("No keyring available: ", error);
}

bool TokenStore::erase(const std::string& provider_key) {
  GError* error = nullptr;
  const gboolean removed =
      secret_password_clear_sync(schema(), nullptr, &error, "name", entry_name(provider_key).c_str(), nullptr);
  if (error) fail("Could not remove the sign-in from the keyring: ", error);
  return removed;
}

}  // namespace pelio::cloud
