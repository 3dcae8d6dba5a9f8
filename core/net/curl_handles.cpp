#include "net/curl_handles.hpp"

#include <stdexcept>

namespace pelio::net {
namespace {

class CurlGlobal {
 public:
  CurlGlobal() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("The HTTP library could not be initialised");
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  ~CurlGlobal() { curl_global_cleanup(); }
};

}  // namespace

void ensure_curl_global() {
  static const CurlGlobal global;
  (void)global;
}

CurlEasy make_curl_easy() {
  ensure_curl_global();
  CurlEasy easy(curl_easy_init());
  if (!easy) throw std::runtime_error("Could not create an HTTP transfer");
  return easy;
}

CurlMulti make_curl_multi() {
  ensure_curl_global();
  CurlMulti multi(curl_multi_init());
  if (!multi) throw std::runtime_error("Could not create an HTTP transfer group");
  return multi;
}

CurlUrl make_curl_url() {
  ensure_curl_global();
  CurlUrl url(curl_url());
  if (!url) throw std::runtime_error("Could not create a URL parser");
  return url;
}

void CurlHeaderList::append(const std::string& line) {
  curl_slist* grown = curl_slist_append(list_, line.c_str());
  if (!grown) throw std::runtime_error("Could not store a request header");
  list_ = grown;
}

MultiAttachment::MultiAttachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
  if (curl_multi_add_handle(multi, easy) != CURLM_OK)
    throw std::runtime_error("Could not start an HTTP transfer");
}

}  // namespace pelio::net
