// libFuzzer target over the look at a request's document lists before it is
// parsed: with a limit of two items, whatever the text, it finds a long list
// exactly when the full reading would refuse the request for one, and gives
// the count that the document check gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/ops/request_scan.h"
#include "json/json.h"

namespace {

constexpr std::size_t kLimit = 2;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The document check on the parsed value: a value before what it holds, the
// last item (the greatest key) first.
std::optional<std::size_t> first_long_list(const vx::json::Value& document) {
    std::vector<const vx::json::Value*> pending{&document};
    while (!pending.empty()) {
        const vx::json::Value* value = pending.back();
        pending.pop_back();
        if (value->is_array() && value->size() > kLimit) return value->size();
        if (value->is_structured()) {
            for (const vx::json::Value& item : *value)
                pending.push_back(&item);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> full_reading(std::string_view text) {
    vx::json::Value request;
    try {
        request = vx::json::parse_text(text);
    } catch (const vx::json::DecodeError&) {
        return std::nullopt;
    }
    if (!request.is_object()) return std::nullopt;
    const auto op = request.find("op");
    const auto payload = request.find("payload");
    if (op == request.end() || !op->is_string() || payload == request.end() || !payload->is_object())
        return std::nullopt;
    const auto id = payload->find("prompt_project_id");
    if (!vx::reads_document_first(op->get<std::string>(), id != payload->end() && id->is_string()))
        return std::nullopt;
    const auto document = payload->find("document");
    if (document == payload->end()) return std::nullopt;
    return first_long_list(*document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(vx::long_document_list(text, kLimit) == full_reading(text));
    return 0;
}
