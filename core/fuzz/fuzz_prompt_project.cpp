// libFuzzer target over the stored prompt-project text: whatever the text, the
// reader answers a document or an invalid_argument whose message is UTF-8, and
// a document it reads comes back equal through the stored, plan-file and reply
// forms; the request form of the reader agrees with the payload reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/promptproject/promptproject.h"
#include "json/json.h"
#include "json/text_reader.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// A request's document read straight from its text reads as the parsed
// payload does, and takes no text the parse refuses.
void check_request_reading(std::string_view text) {
    vx::PromptProject direct;
    try {
        vx::json::TextReader reader(text);
        reader.check_utf8();
        vx::read_prompt_project_request_text(reader, direct);
        reader.end();
    } catch (const vx::json::DecodeError&) {
        return;
    }
    check(vx::read_prompt_project_value(vx::json::parse_text(text)) == direct);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_request_reading(text);
    vx::PromptProject document;
    try {
        document = vx::parse_prompt_project_json(text);
    } catch (const vx::CoreError& error) {
        const std::string_view message = error.what();
        check(error.kind() == vx::ErrorKind::InvalidArgument);
        check(vx::json::valid_utf8_length(message) == message.size());
        return 0;
    }
    const std::string compact = vx::write_prompt_project_compact(document);
    const vx::PromptProject stored = vx::parse_prompt_project_json(compact);
    check(stored == document);
    check(vx::write_prompt_project_compact(stored) == compact);

    std::string plan;
    vx::write_prompt_project_pretty(document, plan);
    check(vx::parse_prompt_project_json(plan) == document);

    check(vx::read_prompt_project_value(vx::prompt_project_to_value(document)) == document);
    return 0;
}
