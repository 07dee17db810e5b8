/*
 * Shows a set of export files as a list of paths beside the text of the chosen one. The row number
 * in the list is also the index into files_, so the two must keep the same order. Clicks, keyboard
 * moves and the first display all go through select(), which keeps the list, the bold row and the
 * text together.
 */
#include "ui/promptproject/package_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kPackageDialogTitle{"Exportable package · {} files", "Paquete exportable · {} archivos"};
constexpr Text kRevision{"Saved revision v{}", "Revisión guardada v{}"};
constexpr Text kNotIncluded{" · Unsaved changes are not included", " · No incluye los cambios sin guardar"};
constexpr Text kClose{"Close", "Cerrar"};

}  // namespace

// The dialog keeps its own list of files, so it does not depend on the caller's list once it is
// open.
PackageDialog::PackageDialog(const QList<ExportFile>& files, qint64 revision, bool dirty, QWidget* parent)
    : QDialog(parent), files_(files), paths_(new QListWidget(this)), content_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("package-dialog"));
    // The braces are replaced by the count: three files give "Exportable package · 3 files".
    setWindowTitle(fill(tx(kPackageDialogTitle), {QString::number(files.size())}));
    setStyleSheet(screenStyle() +
                  QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    QLabel* title =
        label(fill(tx(kPackageDialogTitle), {QString::number(files.size())}), 16, theme::kText, true);
    title->setObjectName(QStringLiteral("package-title"));
    header->addWidget(title, 1);
    QToolButton* close = iconButton(QStringLiteral("close"), tx(kClose), theme::kSecondaryText, this);
    close->setObjectName(QStringLiteral("package-close"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(close);
    layout->addLayout(header);
    // For revision 7 with unsaved edits the line reads "Saved revision v7 · Unsaved changes are
    // not included".
    QLabel* line =
        label(fill(tx(kRevision), {QString::number(revision)}) + (dirty ? tx(kNotIncluded) : QString()), 12.5,
              theme::kSecondaryText);
    line->setObjectName(QStringLiteral("package-revision"));
    layout->addWidget(line);
    auto* body = new QHBoxLayout;
    paths_->setObjectName(QStringLiteral("package-paths"));
    paths_->setFont(monospaceFont(12));
    // Added in the order of files_, because select() uses the row number as the index.
    for (const ExportFile& file : files)
        paths_->addItem(file.path);
    paths_->setFixedWidth(300);
    content_->setObjectName(QStringLiteral("package-content"));
    content_->setReadOnly(true);
    content_->setFont(monospaceFont(12));
    body->addWidget(paths_);
    body->addWidget(content_, 1);
    layout->addLayout(body, 1);
    connect(paths_, &QListWidget::currentRowChanged, this, [this](int row) { select(row); });
    // Opens the first file. With no files the range check returns at once and the text stays
    // empty.
    select(0);
    resize(960, 600);
}

// The range check also takes the -1 that the list reports when it has no current row.
void PackageDialog::select(int index) {
    if (index < 0 || index >= files_.size()) return;
    _selected = index;
    // Setting the row emits currentRowChanged, which enters select() again with the same index.
    // The nested call finds the row already set, so it goes no deeper.
    if (paths_->currentRow() != index) paths_->setCurrentRow(index);
    // Every row gets its font again, so the previously chosen one loses its bold.
    QFont emphasised = monospaceFont(12);
    for (int i = 0; i < paths_->count(); ++i) {
        emphasised.setBold(i == index);
        paths_->item(i)->setFont(emphasised);
    }
    content_->setPlainText(files_[index].content);
}

}  // namespace vx::app::pp
