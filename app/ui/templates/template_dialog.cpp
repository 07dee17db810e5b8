/*
 * Lays out one template's dialog in a single pass in the constructor: a title row, a scrolling
 * body and a row with the close button. The body follows the template's data, so the sections for
 * what it gives and how to use it appear only when they have content. Copying works from stored
 * text: the whole template comes from the dialog's own copy through _allFiles, while each file
 * block's button holds that file's text. Both end in copyTemplateText, with the dialog as the
 * anchor of the notice.
 */
#include "ui/templates/template_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/templates_view_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/explorer/flow_layout.h"
#include "ui/templates/template_widgets.h"

namespace vx::app {
namespace {

constexpr Text kCopyAll{"Copy all", "Copiar todo"};
constexpr Text kGives{"What it gives you", "Qué aporta"};
constexpr Text kUsage{"How to use it", "Cómo usarla"};
constexpr Text kTemplateDialogFiles{"Files", "Archivos"};
constexpr Text kCopyFile{"Copy file", "Copiar archivo"};
constexpr Text kTemplateDialogClose{"Close", "Cerrar"};

// The width is fixed, but the height is only an upper limit that the constructor lowers for small
// windows.
constexpr int kContentWidth = 760;
constexpr int kContentHeight = 520;
constexpr int kMargin = 24;

// Upper-casing happens here, so the translated constants stay in normal case. The label has no
// parent yet; the layout it is added to gives it one.
QLabel* heading(const QString& text) {
    QLabel* label = templateLabel(text.toUpper(), 12, theme::kSecondaryText, QFont::Bold);
    label->setObjectName(QStringLiteral("templateSection"));
    return label;
}

// Plain text is essential for file contents: QLabel otherwise guesses the format, and code holding
// HTML tags could be rendered as markup instead of shown.
QLabel* monospace(const QString& text, const QColor& colour, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(monospaceFont(12.5));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(colour)));
    return label;
}

// Builds the framed block of one file. The block is returned without a parent and gets one when
// the caller adds it to the body's layout; `dialog` serves only the copy button, as connection
// context and anchor.
QWidget* fileBlock(QWidget* dialog, const TemplateFile& file, const AppLocalizations& l10n) {
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("templateFile"));
    // The rule is tied to the object name because QLabel is itself a QFrame: a bare QFrame
    // selector would draw the border and background around each label in the block too.
    block->setStyleSheet(QStringLiteral("QFrame#templateFile { background: %1; border: 1px solid %2;"
                                        " border-radius: 10px; }")
                             .arg(theme::css(theme::kBackground), theme::css(theme::kDivider)));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* fileIcon = new QLabel;
    fileIcon->setPixmap(iconPixmap(QStringLiteral("description"), theme::kSecondaryText, 16));
    header->addWidget(fileIcon);
    QLabel* path = monospace(file.path, theme::kText, QStringLiteral("templateFilePath"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the path all spare width and so pushes the copy button to the right edge.
    header->addWidget(path, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("templateCopyFile"));
    copy->setIcon(icon(QStringLiteral("content_copy"), theme::kAccent, 16));
    copy->setToolTip(l10n.text(kCopyFile));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setAutoRaise(true);
    copy->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"));
    // The click comes long after this function has returned, so the lambda keeps its own QString
    // instead of the `file` reference. QString shares its data, which makes the copy cheap even
    // for a long file.
    const QString content = file.content;
    QObject::connect(copy, &QToolButton::clicked, dialog,
                     [dialog, content] { copyTemplateText(dialog, content); });
    header->addWidget(copy);
    column->addLayout(header);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    QLabel* text = monospace(file.content, theme::kText, QStringLiteral("templateFileContent"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long code lines wrap, because the scroll area around the blocks has its horizontal bar
    // switched off.
    text->setWordWrap(true);
    column->addWidget(text);
    return block;
}

}  // namespace

// `t` is read only while the constructor runs; what is needed later, on a click, comes from the
// copy in template_.
TemplateDialog::TemplateDialog(QWidget* parent, const CodeTemplate& t)
    : ScrimDialog(parent, QStringLiteral("templateDialog"), QStringLiteral("dialogCard")), template_(t) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    setStyleSheet(dialogStyleSheet(theme::kPanel));
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(kMargin, 20, kMargin, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    QLabel* title = templateLabel(t.title, 17, theme::kText, QFont::DemiBold);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    QPushButton* copyAll = dialogButton(l10n.text(kCopyAll), "text", QStringLiteral("templateCopyAll"));
    copyAll->setIcon(icon(QStringLiteral("copy_all"), theme::kAccent, 18));
    connect(copyAll, &QPushButton::clicked, this, [this] { copyTemplateText(this, _allFiles()); });
    titleRow->addWidget(copyAll, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("templateDialogContent"));
    // The body takes the width of the viewport, which is what makes its word-wrapped labels break
    // at the visible edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setFixedWidth(kContentWidth);
    // A window lower than the dialog gets a shorter scrolling area, never a cut card.
    const int room = parent ? parent->window()->height() - 48 - 130 : kContentHeight;
    // A window 600 high leaves 600 - 48 - 130 = 422, which is used as it is. At 900 the room is
    // 722 and is capped at 520; at 300 it is 122 and is raised to 160. Without a parent the full
    // 520 applies.
    scroll->setFixedHeight(qBound(160, room, kContentHeight));
    auto* body = new QWidget;
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* content = new QVBoxLayout(body);
    // The right margin keeps the text clear of the vertical scroll bar.
    content->setContentsMargins(0, 0, 8, 0);
    content->setSpacing(10);

    QLabel* description = templateLabel(t.description, 13.5, theme::kSecondaryText);
    description->setObjectName(QStringLiteral("templateDescription"));
    description->setWordWrap(true);
    content->addWidget(description);

    // The chips show all technologies and platforms, unlike the card, which stops at two of each.
    auto* tags = new QWidget;
    tags->setObjectName(QStringLiteral("templateTags"));
    auto* flow = new FlowLayout(tags, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(templateChip(t.category, templateColours::kCategory));
    for (const QString& technology : t.technologies)
        flow->addWidget(templateChip(technology, templateColours::kLanguage));
    for (const QString& platform : t.platforms)
        flow->addWidget(templateChip(platform, templateColours::kPlatform));
    // A template without a database gets no chip, since an empty one would still show as a
    // coloured pill.
    if (!t.database.isEmpty()) flow->addWidget(templateChip(t.database, templateColours::kDatabase));
    content->addWidget(tags);

    // The heading belongs to the condition, so an empty list leaves no title over nothing.
    if (!t.gives.isEmpty()) {
        content->addSpacing(4);
        content->addWidget(heading(l10n.text(kGives)));
        for (const QString& item : t.gives) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // Aligned to the top, the check mark stays beside the first line when the item's text
            // wraps.
            auto* check = new QLabel;
            check->setPixmap(iconPixmap(QStringLiteral("check"), theme::kAccent, 14));
            row->addWidget(check, 0, Qt::AlignTop);
            QLabel* text = templateLabel(item, 13, theme::kText);
            text->setObjectName(QStringLiteral("templateGivesItem"));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            content->addLayout(row);
        }
    }

    if (!t.usage.isEmpty()) {
        content->addSpacing(4);
        content->addWidget(heading(l10n.text(kUsage)));
        QLabel* usage = templateLabel(t.usage, 13, theme::kText);
        usage->setObjectName(QStringLiteral("templateUsage"));
        usage->setWordWrap(true);
        usage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content->addWidget(usage);
    }

    content->addSpacing(4);
    // The count is added before heading() upper-cases the text, so three files read "FILES (3)" in
    // English. This section has no emptiness check and would show "(0)".
    content->addWidget(heading(l10n.text(kTemplateDialogFiles) + QStringLiteral(" (") +
                               QString::number(t.files.size()) + QStringLiteral(")")));
    for (const TemplateFile& file : t.files)
        content->addWidget(fileBlock(this, file, l10n));
    // Takes up the spare height when the content is shorter than the viewport; without it the
    // sections would be spread apart.
    content->addStretch(1);
    // Handed over once its layout is filled: QScrollArea needs the layout to be in place before
    // setWidget, and takes ownership of the body here.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* close =
        dialogButton(l10n.text(kTemplateDialogClose), "text", QStringLiteral("templateDialogClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    column->addLayout(actions);
}

// Runs on a click of "Copy all", after the constructor's argument may be gone, and therefore reads
// template_.
QString TemplateDialog::_allFiles() const {
    return templateAllFiles(template_);
}

// The scroll area's fixed size drives this hint: 760 plus two side margins of 24 makes the card at
// least 808 wide.
QSize TemplateDialog::cardSize() const {
    return card()->sizeHint();
}

}  // namespace vx::app
