/*
 * Seeds the demo through the given storage and returns the outcome as JSON; the payload is
 * ignored.
 */
#include "domain/demo/demo_ops.h"

#include "domain/demo/demo.h"

namespace vx {

json::Value op_demo_seed(Storage& storage, const json::Value&) {
    return demo_seed_to_value(seed_demo(storage));
}

}  // namespace vx
