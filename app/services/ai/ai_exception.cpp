/*
 * Turns a caught failure into text for both languages; the exception_ptr form rethrows to recover
 * the type.
 */
#include "services/ai/ai_exception.h"

namespace vx::app {
namespace {

constexpr Text kUnknownError{"Unknown error", "Error desconocido"};

}  // namespace

LocalizedText shownFailure(const std::exception& error) {
    // WordedFailure does not derive from std::exception, so this casts across to a sibling base.
    if (const auto* worded = dynamic_cast<const WordedFailure*>(&error)) return worded->words();
    return LocalizedText::same(errorText(error));
}

LocalizedText shownFailure(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return shownFailure(failure);
    } catch (...) {
        return LocalizedText::of(kUnknownError);
    }
}

}  // namespace vx::app
