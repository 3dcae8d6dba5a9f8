#pragma once
#include <stdexcept>

namespace pelio::cloud {

// A failed sign-in, token request, keyring access or drive request. The text
// is for the user's status line and never carries a token.
class CloudError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pelio::cloud
