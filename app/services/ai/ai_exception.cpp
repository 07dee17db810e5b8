#include "services/ai/ai_exception.h"

namespace vx::app {

QString failureText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppException& failure) {
        return failure.toString();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace vx::app
