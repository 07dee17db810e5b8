// The issues sheet over a report the core listed in part: it says how many of
// each kind it lists, and never calls a report with unlisted issues valid.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <optional>

#include "l10n/app_localizations.h"
#include "ui/editor/issues_sheet.h"

namespace vx::app {
namespace {

ValidationIssue issueOf(IssueSeverity severity) {
    ValidationIssue issue;
    issue.code = QStringLiteral("isolated_node");
    issue.message = QStringLiteral("The node has no connections or children");
    issue.severity = severity;
    return issue;
}

ValidationReport reportOf(int errors, int warnings, std::optional<qint64> errorsTotal,
                          std::optional<qint64> warningsTotal) {
    ValidationReport report;
    for (int i = 0; i < errors; ++i)
        report.errors.append(issueOf(IssueSeverity::error));
    for (int i = 0; i < warnings; ++i)
        report.warnings.append(issueOf(IssueSeverity::warning));
    report.errorsTotal = errorsTotal;
    report.warningsTotal = warningsTotal;
    return report;
}

// The text of the sheet's label `name`, or none when it has no such label.
std::optional<QString> labelText(const IssuesSheet& sheet, const char* name) {
    const auto* label = sheet.findChild<QLabel*>(QString::fromLatin1(name));
    if (label == nullptr) return std::nullopt;
    return label->text();
}

TEST(IssuesSheet, SaysWhenItListsOnlyTheFirstIssues) {
    struct Case {
        const char* name;
        ValidationReport report;
        const char* language;
        std::optional<QString> firstListed;
        bool valid;
    };
    const Case cases[] = {
        {"all listed", reportOf(1, 2, 1, 2), "en", std::nullopt, false},
        {"no totals given", reportOf(1, 2, std::nullopt, std::nullopt), "en", std::nullopt, false},
        {"warnings past the list", reportOf(0, 3, 0, 420000), "en",
         QStringLiteral("Listed: the first 0 of 0 errors and the first 3 of 420000 warnings."), false},
        {"in Spanish", reportOf(2, 0, 5000, 0), "es",
         QStringLiteral("Se listan los primeros 2 de 5000 errores y los primeros 0 de 0 avisos."), false},
        // Issues too large to list are issues still.
        {"none listed", reportOf(0, 0, 0, 9), "en",
         QStringLiteral("Listed: the first 0 of 0 errors and the first 0 of 9 warnings."), false},
        {"valid", reportOf(0, 0, 0, 0), "en", std::nullopt, true},
    };
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IssuesSheet sheet(&parent, c.report, lookupAppLocalizations(QString::fromLatin1(c.language)));
        EXPECT_EQ(labelText(sheet, "issuesSheetFirstListed"), c.firstListed);
        EXPECT_EQ(labelText(sheet, "issuesSheetValid").has_value(), c.valid);
    }
}

}  // namespace
}  // namespace vx::app
