#pragma once
#include <functional>
#include <string>

#include "cloud/cloud_error.hpp"

namespace pelio::cloud::testing {

// The message of the CloudError that `run` throws, or "(no failure)".
inline std::string failure_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const CloudError& error) {
    return error.what();
  }
  return "(no failure)";
}

}  // namespace pelio::cloud::testing
