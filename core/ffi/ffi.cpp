// The six exports. Nothing thrown inside the core crosses this file: op
// failures are replies, call failures are null plus the thread's last error,
// and any other fault while a request runs is the fixed internal reply.
#include "vermilux_ffi.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#if defined(__GLIBC__)
#include <malloc.h>
#define VX_GLIBC_HEAP 1
#endif
// Under a sanitizer every allocation is the sanitizer's: glibc's heap is never
// set up, and its limits would only wake it from whichever thread opens first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef VX_GLIBC_HEAP
#elif defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef VX_GLIBC_HEAP
#endif
#endif

#include "domain/lib.h"
#include "ffi/handle.h"
#include "ffi/utf8.h"

namespace {

// Fixed text so that a fault needs no JSON writer to be answered.
constexpr std::string_view kFaultReply =
    "{\"ok\":false,\"error\":{\"code\":\"internal\",\"message\":\"panic en el n\u00facleo\"}}";
static_assert(kFaultReply.size() == 72);

thread_local std::string last_error;

// Replies are handed out as the strings they were written in, NUL-terminated
// as every string is, so that a large one is not copied once more on its way
// out; each is found again by its first byte when it is freed. The table is
// never destroyed, so a reply freed while the process exits finds it still there.
struct Handed {
    std::mutex lock;
    std::unordered_map<const char*, std::unique_ptr<std::string>> replies;
};

Handed& handed() {
    static auto* table = new Handed;
    return *table;
}

char* hand_out(std::string reply) {
    auto owned = std::make_unique<std::string>(std::move(reply));
    char* text = owned->data();
    Handed& table = handed();
    const std::lock_guard<std::mutex> guard(table.lock);
    table.replies.emplace(text, std::move(owned));
    return text;
}

// A large document's requests and replies take and let go of tens of
// megabytes on every call. glibc's allocator by default maps its largest
// blocks afresh, and gives the top of its heap back to the system once more
// than twice the largest of them lies free there, so the next call of the
// same size faults every page in again: some 7,000 pages, a third of its
// time, for each export of a 12 MB package once saves have grown the heap.
// Blocks up to 32 MiB come from the heap, and up to 64 MiB of it stays free
// at its top: the most the allocator's own adjustment would reach, held from
// the start. Set once per process, at the first open.
void keep_heap_between_calls() noexcept {
#ifdef VX_GLIBC_HEAP
    constexpr int kHeapBlockLimit = 32 << 20;
    constexpr int kKeptHeapTop = 64 << 20;
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
        mallopt(M_TRIM_THRESHOLD, kKeptHeapTop);
        return true;
    }();
    static_cast<void>(kept);
#endif
}

void set_last_error(std::string_view message) noexcept {
    try {
        // The text is handed out NUL-terminated, so an inner NUL would cut it.
        last_error.assign(message.find('\0') == std::string_view::npos ? message : std::string_view("error"));
    } catch (...) {
        last_error.clear();
    }
}

}  // namespace

extern "C" {

uint32_t vermilux_abi_version(void) {
    return 1;
}

CoreHandle* vermilux_open(const char* db_path) {
    if (db_path == nullptr) {
        set_last_error("db_path nulo");
        return nullptr;
    }
    const std::string_view path(db_path);
    // SQLite would open a temporary database that vanishes at close, taking
    // every write with it.
    if (path.empty()) {
        set_last_error("db_path vac\u00edo");
        return nullptr;
    }
    if (!vx::is_valid_utf8(path)) {
        set_last_error("db_path no es UTF-8 válido");
        return nullptr;
    }
    keep_heap_between_calls();
    try {
        return new CoreHandle(vx::open_database(path));
    } catch (const vx::CoreError& error) {
        set_last_error(vx::core_error_display(error));
    } catch (const std::exception& error) {
        set_last_error(error.what());
    } catch (...) {
        set_last_error("panic en el n\u00facleo");
    }
    return nullptr;
}

char* vermilux_execute(CoreHandle* handle, const char* request_json) {
    if (handle == nullptr) {
        set_last_error("handle nulo");
        return nullptr;
    }
    if (request_json == nullptr) {
        set_last_error("request nulo");
        return nullptr;
    }
    const std::string_view request(request_json);
    // An oversized request is refused by execute_request before anything
    // reads it, so it is not worth checking either.
    if (request.size() <= vx::kMaxRequestBytes && !vx::is_valid_utf8(request)) {
        set_last_error("request no es UTF-8 válido");
        return nullptr;
    }

    std::string reply;
    std::string_view text;
    try {
        reply = vx::execute_request(handle->lock, handle->storage, request);
        text = reply;
    } catch (...) {
        // The lock and any open transaction were released on the way out.
        text = kFaultReply;
    }

    if (text.find('\0') != std::string_view::npos) {
        set_last_error("respuesta no convertible a CString");
        return nullptr;
    }
    try {
        return hand_out(text.data() == reply.data() ? std::move(reply) : std::string(text));
    } catch (const std::bad_alloc&) {
        set_last_error(std::strerror(ENOMEM));
        return nullptr;
    }
}

void vermilux_string_free(char* reply) {
    if (reply == nullptr) return;
    // The reply is released outside the lock.
    std::unique_ptr<std::string> owned;
    Handed& table = handed();
    {
        const std::lock_guard<std::mutex> guard(table.lock);
        const auto found = table.replies.find(reply);
        // Nothing else was handed out, so nothing else is freed.
        if (found == table.replies.end()) return;
        owned = std::move(found->second);
        table.replies.erase(found);
    }
}

void vermilux_close(CoreHandle* handle) {
    delete handle;
}

const char* vermilux_last_error(void) {
    return last_error.c_str();
}

}  // extern "C"
