// libFuzzer target over the project-template catalogue reader and the
// customisation ops that run on what it read.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/template_customize.h"
#include "services/template_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<vx::app::Json> elements;
    try {
        elements = vx::app::TemplateLibrary::catalogElements(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    for (const vx::app::Json& element : elements) {
        if (element.is_object()) vx::app::remoteEntryLabel(element);
        vx::app::ProjectTemplate entry;
        try {
            entry = vx::app::ProjectTemplate::fromJson(element);
        } catch (const std::exception&) {
            continue;
        }
        // Every option chosen in turn, with a text, must end in a document or an error.
        const vx::app::Json before = entry.document;
        for (const vx::app::TemplateQuestion& question : entry.customization) {
            vx::app::TemplateAnswers answers;
            answers.insert(question.id, {std::nullopt, QStringLiteral(" Beta ")});
            for (const vx::app::TemplateOption& option : question.options) {
                answers[question.id].optionId = option.id;
                try {
                    const vx::app::Json after = vx::app::customizedDocument(entry, answers);
                    if (!after.is_object()) std::abort();
                } catch (const std::exception&) {
                }
            }
        }
        if (entry.document != before) std::abort();
    }
    try {
        const QList<vx::app::ProjectTemplate> kept = vx::app::TemplateLibrary::readCatalog(bytes);
        if (kept.size() > elements.size()) std::abort();
    } catch (const std::exception&) {
        std::abort();  // the elements read, so the catalogue must too
    }
    return 0;
}
