#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tests talk to their own server on 127.0.0.1; a proxy configured in the
// environment of the machine running them must not sit in between.
class DirectConnectionEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new DirectConnectionEnvironment);

}  // namespace
