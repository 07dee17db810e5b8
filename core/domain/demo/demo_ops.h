// The op binding of the demo area: demo.seed.
#pragma once

#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

json::Value op_demo_seed(Storage& storage, const json::Value& payload);

}  // namespace vx
