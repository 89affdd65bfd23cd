#include "driver/host_interface.h"

namespace vwks {

Bindings gBindings{};

}  // namespace vwks
