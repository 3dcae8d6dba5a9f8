#pragma once
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../net/test_http_server.hpp"
#include "cloud/providers.hpp"

namespace pelio::cloud::testing {

using net::testing::ReceivedRequest;
using net::testing::Reply;

// A token service, Google Drive v3 and Microsoft Graph of our own on
// 127.0.0.1, with files in memory. It checks what the real services check
// that matters here (bearer token, PKCE verifier, If-Match) and can be told
// to fail the next requests of a kind.
class FakeCloud {
 public:
  struct File {
    std::string id;
    std::string name;
    std::string mime_type;
    std::vector<std::string> parents;
    std::string content;
    std::string modified;  // RFC 3339, changes with every write
    int version = 0;
  };

  FakeCloud();

  // Provider registry with every origin pointed at this server.
  std::vector<Provider> providers() const;
  std::string origin() const;

  // The next request whose "METHOD path" starts with `prefix` gets `reply`.
  void fail_next(std::string prefix, Reply reply);
  // The token answer for the next token request of that grant type.
  void answer_next_token(Reply reply);
  // The next sign-in redirects back with error=access_denied.
  void decline_next_sign_in();
  // The access token the fake currently accepts (changes on every grant).
  std::string access_token() const;
  void expire_access_token();  // the current one stops working

  // Files, by the fake's ids. Google Drive and OneDrive share the store.
  std::string add_file(File file);
  std::optional<File> file(const std::string& id) const;
  std::vector<File> files_named(const std::string& name) const;
  void write_content(const std::string& id, std::string content);  // as another device would

  std::vector<ReceivedRequest> requests() const { return server_.requests(); }
  // "METHOD path" of every request, without query.
  std::vector<std::string> calls() const;

 private:
  Reply handle(const ReceivedRequest& request);
  Reply authorize(const ReceivedRequest& request);
  Reply token(const ReceivedRequest& request);
  Reply drive(const ReceivedRequest& request, const std::string& path);
  Reply graph(const ReceivedRequest& request, const std::string& path);
  Reply resumable(const ReceivedRequest& request);
  void touch(File& file);
  std::string new_id();

  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, Reply>> failures_;
  std::deque<Reply> token_answers_;
  std::map<std::string, std::string> challenges_;  // code -> PKCE challenge
  std::string access_token_ = "access-0";
  int grants_ = 0;
  bool decline_ = false;
  int clock_ = 0;
  int ids_ = 0;
  std::map<std::string, File> files_;
  struct Upload {
    std::string file_id;  // empty: a new file
    File metadata;
    std::string received;
    size_t total = 0;
  };
  std::map<std::string, Upload> uploads_;
  net::testing::TestHttpServer server_;  // last: stops before the state above goes
};

}  // namespace pelio::cloud::testing
