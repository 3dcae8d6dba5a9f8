#pragma once
#include <exception>
#include <system_error>
#include <utility>

#include "shell/command_registry.hpp"

namespace pelio::shell {

// Runs a command's work, turning every failure into a command failure with
// its text (a system error by its code's message).
template <class Work>
Json as_command(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const CommandError&) {
    throw;
  } catch (const std::system_error& error) {
    throw CommandError(error.code().message());
  } catch (const std::exception& error) {
    throw CommandError(error.what());
  }
}

}  // namespace pelio::shell
