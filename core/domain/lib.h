// The database open of a handle, and request execution with its reply
// envelope: the one place where op failures become replies.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/store/storage.h"

namespace vx {

// The store's open and schema steps, then the stored-document upgrades of the
// areas, each in its own transaction; any failure fails the open.
Storage open_database(std::string_view path);

// The largest request text served, in bytes; a larger one is refused before
// it is parsed, so one call cannot hold the caller's thread and memory for long.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{64} << 20;

// The largest reply text given: a reply past it is refused as the request
// would be, so one call cannot make the caller hold far more than it sent.
inline constexpr std::size_t kMaxReplyBytes = kMaxRequestBytes;

// Parses one request, runs its op under `lock` (the guard of `storage`) and
// writes the reply. Op failures become failure replies; anything else that is
// thrown is a fault and leaves to the caller's barrier.
std::string execute_request(std::mutex& lock, Storage& storage, std::string_view request);

}  // namespace vx
