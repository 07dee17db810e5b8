/*
 * Shows one skill in a dialog where its status can be changed, or it can be reviewed, put in a
 * collection or removed. The state is loaded before the dialog exists, so a skill that fails to
 * load gives only a message. Changes run through act(), which then rebuilds the body and buttons
 * from the state, while a successful removal closes the dialog instead. The skill's own text is
 * laid out by SkillContentView, a read-only editor as high as its text up to a limit. The review
 * form is a dialog of its own that only returns the answer; the caller passes it to the state.
 */
#include "ui/skills/skill_detail_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/explorer/flow_layout.h"
#include "ui/skills/skill_labels.h"

namespace vx::app {
namespace {

// In each Text the English wording comes first and the Spanish second; l10n.text() picks one when
// the widgets are built.
constexpr Text kLicense{"License", "Licencia"};
constexpr Text kSpecialty{"Specialty", "Especialidad"};
constexpr Text kAuthor{"Author", "Autor"};
constexpr Text kOrigin{"Origin", "Origen"};
constexpr Text kProvenance{"Provenance", "Procedencia"};
constexpr Text kStatus{"Status", "Estado"};
constexpr Text kHumanReview{"Human review", "Revisión humana"};
constexpr Text kTechnologies{"Technologies", "Tecnologías"};
constexpr Text kWhatYouGet{"What you get", "Qué obtienes"};
constexpr Text kTags{"Tags", "Etiquetas"};
constexpr Text kCollections{"Collections", "Colecciones"};
constexpr Text kVersionHistory{"Version history", "Historial de versiones"};
constexpr Text kSkillDetails{"Skill details", "Ficha de la skill"};
constexpr Text kMetadataOnly{
    "Metadata only: the license does not allow redistribution or it was not verified.",
    "Solo metadatos: la licencia no permite redistribución o no fue verificada."};
constexpr Text kAddToCollection{"Add to collection", "Agregar a colección"};
constexpr Text kReview{"Review", "Revisar"};
constexpr Text kRemove{"Remove from catalog", "Quitar del catálogo"};
constexpr Text kSkillDetailDialogClose{"Close", "Cerrar"};
constexpr Text kInstall{"Install", "Instalar"};
constexpr Text kSelect{"Select", "Seleccionar"};
constexpr Text kMakeAvailable{"Mark as available", "Marcar como disponible"};
// The core keeps a removed skill's activity, so the question promises no more.
constexpr Text kRemoveQuestion{"Remove “%1” from the catalog?", "¿Quitar «%1» del catálogo?"};
constexpr Text kScore{"Score (0–5)", "Puntuación (0–5)"};
constexpr Text kNotes{"Notes", "Notas"};
constexpr Text kApprove{"Approve (reviewed)", "Aprobar (revisada)"};
constexpr Text kReject{"Reject", "Rechazar"};
constexpr Text kNoDecision{"No decision", "Sin decisión"};
constexpr Text kSkillDetailDialogCancel{"Cancel", "Cancelar"};
constexpr Text kSkillDetailDialogSave{"Save", "Guardar"};

using theme::rgba;

// The tallest the skill's text may stand in the dialog, in px; a longer one scrolls inside its own
// view.
constexpr int kContentMaxHeight = 280;

QTextCharFormat contentFormat(qreal size, QFont::Weight weight, const QColor& colour) {
    QTextCharFormat format;
    format.setFont(uiFont(size, weight));
    format.setForeground(colour);
    return format;
}

QLabel* selectable(const QString& text, qreal size, const QColor& colour) {
    QLabel* label = styledLabel(text, size, colour);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// One chip per text, in a box that has no parent until the caller adds it to a layout.
QWidget* pills(const QStringList& texts, const QColor& colour) {
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : texts)
        flow->addWidget(skillChip(text, colour));
    return box;
}

}  // namespace

// ---- SkillContentView ----

SkillContentView::SkillContentView(const QString& content, QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("skillContent"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    // setReadOnly() sets the interaction flags itself, so these have to come after it, or
    // selecting by keyboard would be lost.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Every block sets its own colour; the widget's colour is left to the
    // list markers, which are grey.
    setStyleSheet(
        QStringLiteral("QTextEdit#skillContent { border: 1px solid %1; border-radius: 8px;"
                       " background: %2; color: %3; }")
            .arg(theme::css(theme::kDivider), theme::css(theme::kBackground), theme::css(theme::kFaintText)));

    QTextDocument* document = this->document();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(10);
    document->setIndentWidth(20);
    QTextCursor cursor(document);
    bool first = true;
    // The document opens with one empty block: the first line takes it.
    const auto startBlock = [&cursor, &first](const QTextBlockFormat& block, const QTextCharFormat& chars) {
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            cursor.setCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
    };
    QTextBlockFormat plain;
    plain.setTopMargin(1);
    plain.setBottomMargin(1);
    const QTextCharFormat body = contentFormat(13, QFont::Normal, theme::kSecondaryText);
    // The list that the current run of items belongs to, or null when the next item has to start
    // one.
    QTextList* list = nullptr;
    using Kind = SkillContentLine::Kind;
    for (const SkillContentLine& line : skillContentLines(content)) {
        // A heading, gap or paragraph ends the run, so items after it get a list of their own.
        // Bullets and checkboxes that follow each other share one list.
        if (line.kind != Kind::bullet && line.kind != Kind::checkbox) list = nullptr;
        switch (line.kind) {
        case Kind::gap: {
            QTextBlockFormat gap = plain;
            // A blank line in the skill's text becomes a strip of 6 px, not a full empty line.
            gap.setLineHeight(6, QTextBlockFormat::FixedHeight);
            startBlock(gap, body);
            break;
        }
        case Kind::section:
            startBlock(plain, contentFormat(14, QFont::Bold, theme::kAccent));
            // insertText() takes the text literally, here and below: any HTML in a skill's text is
            // shown as written and not rendered.
            cursor.insertText(line.text);
            break;
        case Kind::title:
            startBlock(plain, contentFormat(16, QFont::Bold, theme::kText));
            cursor.insertText(line.text);
            break;
        case Kind::checkbox:
        case Kind::bullet: {
            QTextBlockFormat item = plain;
            // For a checkbox the marker is drawn as an empty box in place of the disc; NoMarker
            // leaves the list's own disc.
            item.setMarker(line.kind == Kind::checkbox ? QTextBlockFormat::MarkerType::Unchecked
                                                       : QTextBlockFormat::MarkerType::NoMarker);
            // The block must be started before it can join a list: both add() and createList() act
            // on a block that already exists.
            startBlock(item, body);
            if (list) {
                list->add(cursor.block());
            } else {
                QTextListFormat dots;
                dots.setStyle(QTextListFormat::ListDisc);
                dots.setIndent(1);
                // Turns the block just started into the first item; insertList() would add a
                // further block and leave this one empty.
                list = cursor.createList(dots);
            }
            cursor.insertText(line.text);
            break;
        }
        case Kind::paragraph:
            startBlock(plain, body);
            cursor.insertText(line.text);
            break;
        }
    }
    fitHeight();
}

void SkillContentView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void SkillContentView::fitHeight() {
    // The height follows the width, so it is worked out again on each resize.
    document()->setTextWidth(viewport()->width());
    // The size is rounded up so that the last line is not cut. With a frame width of 0, a document
    // of 199.2 px asks for 202, and one of 500 px is held at 280.
    const int wanted = qCeil(document()->size().height()) + 2 * frameWidth() + 2;
    const int height = qMin(wanted, kContentMaxHeight);
    // setFixedHeight() causes a resize, which calls this method again; the comparison ends that
    // loop once nothing changes. The minimum is compared too, because a layout may have given the
    // right height without its being fixed.
    if (this->height() != height || minimumHeight() != height) setFixedHeight(height);
}

// ---- SkillDetailDialog ----

void SkillDetailDialog::open(QWidget* parent, VermiluxCore* core, const QString& skillId) {
    std::unique_ptr<SkillDetailState> state;
    try {
        state = std::make_unique<SkillDetailState>(core, skillId);
    } catch (const std::exception& error) {
        showSnackBar(parent, errorText(error));
        return;
    }
    SkillDetailDialog dialog(parent, std::move(state));
    // The dialog is a local and is destroyed when this call returns, together with the state it
    // owns.
    runSkillDialog(dialog);
}

// The base class is initialised before state_, so the name is still read through the parameter.
// The move then leaves the parameter null, and the body may use only state_.
SkillDetailDialog::SkillDetailDialog(QWidget* parent, std::unique_ptr<SkillDetailState> state)
    : SkillDialog(parent, QStringLiteral("skillDetailDialog"), state->detail().summary.name, 620),
      state_(std::move(state)) {
    // Name and version are set once, here in the constructor; rebuild() renews only the body and
    // the buttons.
    QLabel* version =
        styledLabel(QStringLiteral("v") + state_->detail().summary.version, 12, theme::kFaintText);
    version->setObjectName(QStringLiteral("skillDetailVersion"));
    titleRow()->addWidget(version, 0, Qt::AlignBottom);
    titleRow()->addStretch(1);
    rebuild();
}

// Runs one change on the state and, if it returns without throwing, redraws everything from the
// new detail. If it throws, the message is shown on the parent and the dialog keeps its present
// content. The action runs before act() returns, so callers may capture their locals by reference.
void SkillDetailDialog::act(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        showSnackBar(parentWidget(), errorText(error));
        return;
    }
    rebuild();
}

void SkillDetailDialog::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(parentWidget());
    const SkillDetail& detail = state_->detail();
    const SkillSummary& skill = detail.summary;
    // Deleted later and not at once, because a rebuild can run inside the click handler of one of
    // the old buttons, which must outlive its own signal.
    if (body_) body_->deleteLater();
    // The item at index 0 stays; each turn takes the one after it until takeAt(1) finds none and
    // gives null. takeAt() passes on the layout item but not its widget, so the two are disposed
    // of separately.
    while (QLayoutItem* item = actions()->takeAt(1)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }

    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);

    const QColor colour = skillLicenseColor(skill.licenseCode);
    const QString licenseLabel = skillLicenseLabel(l10n, skill.licenseCode);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("skillLicenseBox"));
    // The object name in the selector keeps the border on the box itself. QLabel derives from
    // QFrame, so a bare QFrame rule would frame the labels inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#skillLicenseBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 10px; }")
                           .arg(rgba(colour, 0.10), rgba(colour, 0.50)));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    auto* licenseLine = new QHBoxLayout;
    auto* shield = new QLabel;
    shield->setPixmap(iconPixmap(skill.licenseCode == QLatin1String("incompatible")
                                     ? QStringLiteral("gavel")
                                     : QStringLiteral("verified_user"),
                                 colour, 20));
    licenseLine->addWidget(shield);
    // Without a licence name, the label takes its place before the dash.
    QLabel* licenseText = styledLabel(l10n.text(kLicense) + QStringLiteral(": ") +
                                          (skill.licenseName.isEmpty() ? licenseLabel : skill.licenseName) +
                                          QStringLiteral(" — ") + licenseLabel,
                                      13, colour, QFont::Bold);
    licenseText->setObjectName(QStringLiteral("skillLicenseLine"));
    licenseText->setWordWrap(true);
    licenseLine->addWidget(licenseText, 1);
    boxColumn->addLayout(licenseLine);
    if (!detail.copyright.isEmpty())
        boxColumn->addWidget(selectable(detail.copyright, 11, theme::kFaintText));
    column->addWidget(box);

    if (!skill.description.isEmpty())
        column->addWidget(selectable(skill.description, 13, theme::kSecondaryText));

    QStringList specialty;
    // Empty parts are left out before joining, so no separator is left dangling: "Backend" with no
    // sub-specialty gives "Backend", with "APIs" it gives "Backend · APIs".
    for (const QString& part : {skill.specialty, detail.subSpecialty})
        if (!part.isEmpty()) specialty.append(part);
    const std::pair<Text, QString> rows[] = {
        {kSpecialty, specialty.join(QStringLiteral(" · "))},
        {kAuthor, skill.author},
        {kOrigin, skill.origin},
        {kProvenance, skill.provenanceUrl},
        {kStatus, skillDetailStatusLabel(l10n, skill.status)},
        {kHumanReview, skillValidationLabel(l10n, skill.validation)},
    };
    // These rows are shown even when their value is empty, unlike the chip groups below, which are
    // left out with their heading.
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        QLabel* name = styledLabel(l10n.text(label), 12.5, theme::kFaintText);
        // Each row is a layout of its own, so only the fixed width lines the values up in a
        // column.
        name->setFixedWidth(130);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel* text = selectable(value, 12.5, theme::kText);
        text->setObjectName(QStringLiteral("skillDetailRow"));
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    const std::tuple<Text, QStringList, QColor> groups[] = {
        {kTechnologies, detail.technologies, skill_colors::kBlue},
        {kWhatYouGet, detail.capabilities, skill_colors::kTeal},
        {kTags, detail.tags, skill_colors::kViolet},
        {kCollections, detail.collections, skill_colors::kBlueGrey},
    };
    for (const auto& [heading, texts, pillColour] : groups) {
        if (texts.isEmpty()) continue;
        column->addWidget(styledLabel(l10n.text(heading), 13, theme::kText, QFont::DemiBold));
        column->addWidget(pills(texts, pillColour));
    }
    // The history appears from two versions on; a single one gets no section.
    if (detail.versions.size() > 1) {
        column->addWidget(styledLabel(l10n.text(kVersionHistory), 13, theme::kText, QFont::DemiBold));
        for (const SkillVersionInfo& version : detail.versions)
            column->addWidget(selectable(version.version + QStringLiteral(" · ") + version.changelog, 12,
                                         theme::kSecondaryText));
    }
    // The check guards the dereference of the optional content below; without content the reader
    // is told that only metadata is held.
    if (state_->hasContent()) {
        column->addWidget(styledLabel(l10n.text(kSkillDetails), 13, theme::kText, QFont::DemiBold));
        column->addWidget(new SkillContentView(*detail.content));
    } else {
        QLabel* only = styledLabel(l10n.text(kMetadataOnly), 12.5, skill_colors::kOrange);
        only->setObjectName(QStringLiteral("skillMetadataOnly"));
        only->setWordWrap(true);
        column->addWidget(only);
    }
    column->addStretch(1);

    // The scroll area is made on the first pass and found again later as the first item of
    // content(). Nothing may be put in front of it, or the cast would fail and a second area would
    // be added.
    auto* scroll =
        qobject_cast<QScrollArea*>(content()->itemAt(0) ? content()->itemAt(0)->widget() : nullptr);
    if (!scroll) {
        scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("skillDetailScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMinimumHeight(360);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        content()->addWidget(scroll);
    }
    // setWidget() deletes the widget it replaces at once. Taking the old body out first leaves its
    // end to the deleteLater() above.
    scroll->takeWidget();
    scroll->setWidget(body_);
    body_->setStyleSheet(QStringLiteral("background: transparent;"));

    // The old buttons were removed above, so the row is filled anew in this order, and each button
    // has to be connected again.
    QPushButton* add = addButton(l10n.text(kAddToCollection), "text", QStringLiteral("skillAddToCollection"));
    QPushButton* reviewButton = addButton(l10n.text(kReview), "text", QStringLiteral("skillReview"));
    QPushButton* remove = addButton(l10n.text(kRemove), "danger", QStringLiteral("skillRemove"));
    remove->setEnabled(state_->canRemove());
    QPushButton* close = addButton(l10n.text(kSkillDetailDialogClose), "text", QStringLiteral("skillClose"));
    const SkillStatusAction action = state_->statusAction();
    // The last wording stands for every kind other than install and select.
    const Text statusText = action.kind == SkillStatusAction::Kind::install  ? kInstall
                            : action.kind == SkillStatusAction::Kind::select ? kSelect
                                                                             : kMakeAvailable;
    QPushButton* status = addButton(l10n.text(statusText), action.filled ? "filled" : "outlined",
                                    QStringLiteral("skillStatusButton"));
    connect(add, &QPushButton::clicked, this, [this] { addToCollection(); });
    connect(reviewButton, &QPushButton::clicked, this, [this] { review(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeSkill(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The target status is copied into the slot, since the local action is gone by the time of the
    // click. The button therefore sets the status that its label announced, and the rebuild after
    // it makes a new button with the next target.
    connect(status, &QPushButton::clicked, this,
            [this, target = action.status] { act([&] { state_->_setStatus(target); }); });
    // Comes last, when the new body and buttons are in place.
    placeCard();
}

void SkillDetailDialog::review() {
    const std::optional<SkillReview> answer = askSkillReview(this);
    // A cancelled form gives no answer, and then neither the state nor the dialog is touched.
    if (answer) act([&] { state_->_evaluate(*answer); });
}

void SkillDetailDialog::addToCollection() {
    const AppLocalizations& l10n = AppLocalizations::of(parentWidget());
    act([&] {
        // The state calls back with its collections and gets the id of the chosen one, or nullopt
        // when the user backs out. The choice dialog thus runs inside the state's call, and an
        // exception from either is reported by act().
        state_->_addToCollection(
            [&](const QList<SkillCollectionInfo>& collections) -> std::optional<QString> {
                QStringList names;
                for (const SkillCollectionInfo& collection : collections)
                    names.append(collection.name);
                const std::optional<int> chosen = skillChoiceDialog(this, l10n.text(kAddToCollection), names);
                if (!chosen) return std::nullopt;
                // The choice is an index into the names, which were added in the order of the
                // collections. value() would give an empty entry for an index out of range, where
                // operator[] would not be allowed.
                return collections.value(*chosen).id;
            });
    });
}

void SkillDetailDialog::removeSkill() {
    const AppLocalizations& l10n = AppLocalizations::of(parentWidget());
    // The question runs while events are still handled, so this dialog can be closed or even
    // deleted before the answer comes; the guarded pointer then turns null.
    QPointer<SkillDetailDialog> self(this);
    const bool yes = skillConfirmDialog(
        this, QStringLiteral("skillRemoveConfirm"), l10n.text(kRemove),
        QString(l10n.text(kRemoveQuestion)).arg(state_->detail().summary.name), l10n.text(kRemove), "danger");
    // The order matters: self has to be tested before isVisible(), which would otherwise be called
    // on a deleted object. A dialog that was closed meanwhile removes nothing.
    if (!yes || !self || !isVisible()) return;
    try {
        // Not run through act(), because its rebuild would draw a skill that has just been
        // removed. Success closes the dialog; a failure leaves it open and unchanged.
        state_->_remove();
    } catch (const std::exception& error) {
        showSnackBar(parentWidget(), errorText(error));
        return;
    }
    accept();
}

// Asks for score, decision and notes. The slider and the decision buttons write into the local
// review as they are used, the notes are read once at the end, and anything but Save returns
// nullopt.
std::optional<SkillReview> askSkillReview(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    SkillDialog dialog(parent, QStringLiteral("skillReviewDialog"), l10n.text(kReview), 420);
    SkillReview review;
    QLabel* score = styledLabel(QString(), 13, theme::kText);
    score->setObjectName(QStringLiteral("skillReviewScore"));
    const auto showScore = [&] {
        // The score is rounded only for display, so 3.6 would read as 4; the review keeps its own
        // value.
        score->setText(l10n.text(kScore) + QStringLiteral(": ") + QString::number(std::lround(review.score)));
    };
    showScore();
    dialog.content()->addWidget(score);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("skillReviewSlider"));
    slider->setRange(0, 5);
    // Set before the connection below, so this 4 is not written into the review. Until the slider
    // moves, the score is SkillReview's own default, which has to be 4 as well for slider and
    // label to agree.
    slider->setValue(4);
    QObject::connect(slider, &QSlider::valueChanged, &dialog, [&](int value) {
        review.score = value;
        showScore();
    });
    dialog.content()->addWidget(slider);
    dialog.content()->addWidget(styledLabel(l10n.text(kNotes), 12, theme::kSecondaryText));
    auto* notes = new QTextEdit;
    notes->setObjectName(QStringLiteral("skillReviewNotes"));
    notes->setAcceptRichText(false);
    notes->setFixedHeight(64);
    dialog.content()->addWidget(notes);
    auto* chips = new QHBoxLayout;
    auto* group = new QButtonGroup(&dialog);
    const std::pair<Text, const char*> decisions[] = {
        {kApprove, "validated"}, {kReject, "rejected"}, {kNoDecision, "none"}};
    for (const auto& [label, value] : decisions) {
        auto* chip = new QPushButton(l10n.text(label));
        chip->setObjectName(QStringLiteral("skillReviewDecision_") + QLatin1String(value));
        chip->setCheckable(true);
        // The button that matches the review's default decision starts checked, so the form shows
        // what Save would return without a click.
        chip->setChecked(review.decision == QLatin1String(value));
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " border-radius: 14px; padding: 5px 12px; }"
                           "QPushButton:checked { color: %3; background: %4; border-color: %3; }")
                .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder),
                     theme::css(theme::kAccent), rgba(theme::kAccent, 0.16)));
        group->addButton(chip);
        // The review is captured by reference, because the answer has to reach the variable
        // returned below. The button and its value are loop variables, so they are captured by
        // copy.
        QObject::connect(chip, &QPushButton::clicked, &dialog,
                         [&review, chip, value = QString::fromLatin1(value)] {
                             review.decision = value;
                             // Clicking the chosen button again leaves it checked, so the lit
                             // button and the stored decision stay in step.
                             chip->setChecked(true);
                         });
        chips->addWidget(chip);
    }
    // Checking one button releases the other two, so one decision at most is lit.
    group->setExclusive(true);
    chips->addStretch(1);
    dialog.content()->addLayout(chips);
    QPushButton* cancel =
        dialog.addButton(l10n.text(kSkillDetailDialogCancel), "text", QStringLiteral("skillReviewCancel"));
    QPushButton* save =
        dialog.addButton(l10n.text(kSkillDetailDialogSave), "filled", QStringLiteral("skillReviewSave"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Cancel and closing the window end here alike: the review filled so far is dropped.
    if (runSkillDialog(dialog) != QDialog::Accepted) return std::nullopt;
    // The editor can still be read after the dialog has closed, because the dialog that owns it
    // lives until this function returns.
    review.notes = notes->toPlainText();
    return review;
}

}  // namespace vx::app
