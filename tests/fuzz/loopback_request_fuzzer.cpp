// The first bytes a browser (or anything else on the machine) sends to the
// sign-in listener: parsed, and the reply page built from what it carried.
#include "cloud/loopback_request.hpp"
#include "fuzz_input.hpp"
#include "util/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = pelio::util::sanitize_utf8(pelio::fuzz::as_text(data, size));
  const pelio::cloud::OAuthResult result = pelio::cloud::parse_redirect_request(text);
  const std::string page = pelio::cloud::reply_page(result);
  if (page.find("<script") != std::string::npos || page.find("<img") != std::string::npos)
    pelio::fuzz::fail("markup from the request reached the reply page", page);
  if (pelio::util::sanitize_utf8(page) != page) pelio::fuzz::fail("reply page is not valid UTF-8");
  return 0;
}
