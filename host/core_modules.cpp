#include "core_modules.hpp"

namespace pelio::host {

void register_core_modules(shell::CommandRegistry&, shell::CoreContext&) {}

}  // namespace pelio::host
