// Request execution and its reply envelope: the one place where op failures
// become replies.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/store/storage.h"

namespace vx {

// Parses one request, runs its op under `lock` (the guard of `storage`) and
// writes the reply. Op failures become failure replies; anything else that is
// thrown is a fault and leaves to the caller's barrier.
std::string execute_request(std::mutex& lock, Storage& storage, std::string_view request);

}  // namespace vx
