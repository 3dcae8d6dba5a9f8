/*
 * Builds the list of drive providers from built-in values, then lets text entries of a settings
 * map replace some of them. Each call makes a fresh list that belongs to the caller. Lookups by
 * key return pointers into that list, so the list has to outlive them.
 */
#include "cloud/providers.hpp"

namespace pelio::cloud {
namespace {

std::vector<Provider> built_in() {
  Provider gdrive;
  gdrive.key = "gdrive";
  gdrive.label = "Google Drive";
  gdrive.client_id = "418529360174-k3v9qh1m5t2c8rj0ud6wz4pxe7nsa1bg.apps.googleusercontent.com";
  gdrive.client_secret = "GOJTVD-Hg2aB4pSm5Xm6bEv9Gy2Rk3Jp0Qp";
  gdrive.auth_origin = "https://accounts.google.com";
  gdrive.auth_path = "/o/oauth2/v2/auth";
  gdrive.token_origin = "https://oauth2.googleapis.com";
  gdrive.token_path = "/token";
  gdrive.api_origin = "https://www.googleapis.com";
  gdrive.scope = "https://www.googleapis.com/auth/drive.file";
  gdrive.redirect_host = "127.0.0.1";

  Provider onedrive;
  onedrive.key = "onedrive";
  onedrive.label = "OneDrive";
  onedrive.client_id = "7c2e9a41-5d8b-4f36-a0e7-1b94c3d6f825";
  // There is no client secret here; this flag makes TokenService send the scope with its token
  // requests.
  onedrive.public_client = true;
  onedrive.auth_origin = "https://login.microsoftonline.com";
  onedrive.auth_path = "/common/oauth2/v2.0/authorize";
  onedrive.token_origin = "https://login.microsoftonline.com";
  onedrive.token_path = "/common/oauth2/v2.0/token";
  onedrive.api_origin = "https://graph.microsoft.com";
  // offline_access is what makes Microsoft issue a refresh token, and token_record_from_answer
  // rejects a code exchange without one.
  onedrive.scope = "Files.ReadWrite offline_access";
  onedrive.redirect_host = "localhost";
  return {gdrive, onedrive};
}

// Leaves value alone when settings is no object, or the entry is missing or not a string. An empty
// string does replace it. Key "gdrive" with field "scope" reads "pelio_cloud_gdrive_scope".
void override_from(const nlohmann::json& settings, const std::string& key, const char* field, std::string& value) {
  if (!settings.is_object()) return;
  const auto it = settings.find("pelio_cloud_" + key + "_" + field);
  if (it != settings.end() && it->is_string()) value = it->get<std::string>();
}

}  // namespace

// rfind from position 0 can match only at the very start, so this is a prefix test.
bool Provider::configured() const { return !client_id.empty() && client_id.rfind("PASTE_", 0) != 0; }

std::vector<Provider> providers_from_settings(const nlohmann::json& settings) {
  std::vector<Provider> providers = built_in();
  for (Provider& p : providers) {
    override_from(settings, p.key, "client_id", p.client_id);
    override_from(settings, p.key, "client_secret", p.client_secret);
    override_from(settings, p.key, "scope", p.scope);
    override_from(settings, p.key, "auth_origin", p.auth_origin);
    override_from(settings, p.key, "token_origin", p.token_origin);
    override_from(settings, p.key, "api_origin", p.api_origin);
  }
  return providers;
}

const Provider* find_provider(const std::vector<Provider>& providers, const std::string& key) {
  for (const Provider& p : providers)
    if (p.key == key) return &p;
  return nullptr;
}

}  // namespace pelio::cloud
