#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pelio::cloud {

// One cloud drive a user can link, with its OAuth client and service
// addresses. Origins are "scheme://host[:port]" without a path.
struct Provider {
  std::string key;  // "gdrive", "onedrive"
  std::string label;
  std::string client_id;
  std::string client_secret;  // empty when the provider has none
  bool public_client = false;
  std::string auth_origin;
  std::string auth_path;
  std::string token_origin;
  std::string token_path;
  std::string api_origin;  // Drive API or Microsoft Graph
  std::string scope;
  std::string redirect_host;

  std::string auth_url() const { return auth_origin + auth_path; }
  std::string token_url() const { return token_origin + token_path; }
  // Has a client identifier that is not a "PASTE_…" placeholder.
  bool configured() const;
};

// The registry in its fixed order (Google Drive, then OneDrive), with the
// built-in clients and hosts, each overridable by a settings map entry
// "pelio_cloud_<key>_<field>" (client_id, client_secret, scope,
// auth_origin, token_origin, api_origin).
std::vector<Provider> providers_from_settings(const nlohmann::json& settings);

const Provider* find_provider(const std::vector<Provider>& providers, const std::string& key);

}  // namespace pelio::cloud
