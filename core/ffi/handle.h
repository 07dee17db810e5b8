// The object behind the opaque handle pointer of the C interface.
#pragma once

#include <mutex>
#include <utility>

#include "domain/store/storage.h"

// One lock and the connection it guards; nothing else is shared by requests.
struct CoreHandle {
    explicit CoreHandle(vx::Storage opened) : storage(std::move(opened)) {}

    std::mutex lock;
    vx::Storage storage;
};
