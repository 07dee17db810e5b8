/*
 * Shows two wizard phases as lists of check rows: code pieces with suggested skills, and team
 * roles with pending decisions. Both steps work alike: refresh sums up what the lists depend on in
 * a signature string and rebuilds the rows only when that string differs from the last one.
 * Ticking a row calls a toggle on the state, and the next refresh sees the changed mark in the
 * signature. The rows hold no lasting data, so they can be thrown away at each rebuild.
 */
#include "ui/wizard/wizard_pieces_step.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>

#include "state/new_project_wizard_state.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kPiecesTitle{"Starting pieces", "Piezas de partida"};
constexpr Text kPiecesSubtitle{
    "Templates that fit this stack: the agent reuses them instead of regenerating them, "
    "saving tokens.",
    "Plantillas que encajan con este stack: el agente las reutiliza en vez de "
    "regenerarlas y ahorra tokens."};
constexpr Text kNoPieces{"No template matches the filter.", "Ninguna plantilla coincide con el filtro."};
constexpr Text kFiles{"files", "archivos"};
constexpr Text kSkillsNote{
    "Skills recommended for your intent. Marked \"needs review\" are drafts or were imported "
    "without validation.",
    "Skills recomendadas para su intención. Las marcadas «revisar» son borradores o se "
    "importaron sin validar."};
constexpr Text kNoSkills{"No skills matched; refine the intent or load the catalog from Skills.",
                         "Ninguna skill coincidió; afine la intención o cargue el catálogo en Skills."};
constexpr Text kSuggested{"suggested", "sugerida"};
constexpr Text kWizardPiecesStepNeedsReview{"needs review", "revisar"};
constexpr Text kTeamTitle{"Expert team", "Equipo experto"};
constexpr Text kTeamSubtitle{
    "Roles derived from the agreed skills: people with a specialty, not labels.",
    "Roles derivados de las skills acordadas: personas con especialidad, no etiquetas."};
constexpr Text kNoRoles{"No skills chosen yet: go back to Pieces and accept a suggestion.",
                        "Aún no hay skills elegidas: vuelva a Piezas y acepte alguna sugerencia."};
// Ends with an open bracket on purpose: the team step adds the count and the closing one, as in
// "Pending decisions (3)".
constexpr Text kPending{"Pending decisions (", "Decisiones pendientes ("};

// A line of text: wizLabel with its text.
QLabel* line(QWidget* parent, const QString& text, qreal size, QFont::Weight weight, const QColor& colour,
             bool wrap = true) {
    QLabel* label = wizLabel(parent, size, weight, colour, wrap);
    label->setText(text);
    return label;
}

// The same colour serves text and border, as %1 stands twice in the sheet. The parent may be null,
// as checkRow adopts its tags.
QLabel* tag(QWidget* parent, const QString& text, const QColor& colour) {
    QLabel* label = line(parent, text, 10.5, QFont::DemiBold, colour, false);
    label->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 6px; padding: 1px 6px;")
            .arg(theme::css(colour)));
    return label;
}

// A row with a check box, a title with tags and a second line.
QWidget* checkRow(QWidget* parent, const QString& objectName, bool checked, const QString& title,
                  const QList<QLabel*>& tags, const QString& second, const std::function<void()>& toggle,
                  bool tinted = false) {
    // The object name is also the style selector. QLabel derives from QFrame, so a selector by
    // class would draw the border around the labels inside as well. Rows may share a name, because
    // each carries its own sheet and a tint stays within its row.
    auto* row = new QFrame(parent);
    row->setObjectName(objectName);
    row->setStyleSheet(
        QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
            .arg(objectName, theme::css(tinted ? theme::kAccent : theme::kDivider),
                 wizCss(tinted ? theme::withAlpha(theme::kAccent, 0.10) : QColor(theme::kPanel))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("wizard-check"));
    box->setStyleSheet(choiceMarkCss());
    // Must come before the connect: setting the initial mark emits toggled, which would otherwise
    // flip the state's choice while the row is being built.
    box->setChecked(checked);
    // The row is the context object, so the connection ends with it. The new check value is
    // dropped; the callback asks the state to flip its own entry.
    QObject::connect(box, &QCheckBox::toggled, row, [toggle](bool) { toggle(); });
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(line(row, title, 13, QFont::DemiBold, theme::kText, false));
    // Tags arrive without a parent, so the row takes ownership here and deletes them along with
    // itself.
    for (QLabel* t : tags) {
        t->setParent(row);
        head->addWidget(t);
    }
    head->addStretch(1);
    texts->addLayout(head);
    if (!second.isEmpty()) texts->addWidget(line(row, second, 11.5, QFont::Normal, theme::kSecondaryText));
    // Aligned to the top so that the box stays beside the title when the second line wraps.
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return row;
}

}  // namespace

// Lays out the fixed frame only. The pieces_ and skills_ layouts stay empty here and keep their
// places on either side of the divider, so refresh can refill one without disturbing the rest.
WizardPiecesStep::WizardPiecesStep(NewProjectWizardState* state, QWidget* parent)
    : WizardStep(state, parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 12);
    column->setSpacing(6);
    title_ = wizTitle(content);
    subtitle_ = wizSubtitle(content);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    pieces_ = new QVBoxLayout;
    pieces_->setSpacing(6);
    column->addLayout(pieces_);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    skillsNote_ = wizNote(content);
    column->addWidget(skillsNote_);
    skills_ = new QVBoxLayout;
    skills_->setSpacing(6);
    column->addLayout(skills_);
    column->addStretch(1);
    wizScroll(this, content);
}

// The headings are set on each call, before the early return, while the rows depend on the
// signature.
void WizardPiecesStep::refresh() {
    title_->setText(wizText(kPiecesTitle));
    subtitle_->setText(wizText(kPiecesSubtitle));
    skillsNote_->setText(wizText(kSkillsNote));
    const NewProjectWizardState& s = *state_;
    const QList<CodeTemplate> pieces = s._matchingPieces();
    // The locale name comes first because the rows contain translated words and must be rebuilt
    // when the language changes.
    QString signature = AppLocalizations::of().localeName();
    // Each piece adds a separator, its id and its mark. In English, piece "a" chosen and "b" not
    // gives the locale name, then "a+" and "b-", each after character 1. Order counts too, so a
    // reordered list is rebuilt. Skills follow after character 2, which keeps the two lists apart.
    for (const CodeTemplate& t : pieces)
        signature += QChar(1) + t.id + (s._templateIds.contains(t.id) ? QChar('+') : QChar('-'));
    for (const SkillSuggestion& skill : s._skillSuggestions)
        signature += QChar(2) + skill.id + (s._skillIds.contains(skill.id) ? QChar('+') : QChar('-'));
    // Leaving here keeps the existing rows, and with them the keyboard focus, when nothing in the
    // signature has changed.
    if (signature == signature_) return;
    signature_ = signature;

    wizClearLayout(pieces_);
    if (pieces.isEmpty())
        pieces_->addWidget(line(this, wizText(kNoPieces), 12.5, QFont::Normal, theme::kFaintText));
    for (const CodeTemplate& t : pieces) {
        // A piece of kind "widget" in two languages with three files reads "widget · Dart, Kotlin
        // · 3 files".
        const QString second = t.kind + QStringLiteral(" · ") + t.languages.join(QStringLiteral(", ")) +
                               QStringLiteral(" · ") + QString::number(t.files.size()) + QLatin1Char(' ') +
                               wizText(kFiles);
        // Copied so that the callback, which lives as long as the row, does not refer to the local
        // list of pieces.
        const QString id = t.id;
        pieces_->addWidget(checkRow(this, QStringLiteral("wizard-piece"), s._templateIds.contains(id),
                                    t.title, {}, second, [this, id] { state_->toggleTemplate(id); }));
    }
    wizClearLayout(skills_);
    if (s._skillSuggestions.isEmpty())
        skills_->addWidget(line(this, wizText(kNoSkills), 12.5, QFont::Normal, theme::kFaintText));
    for (int i = 0; i < s._skillSuggestions.size(); ++i) {
        // A copy for the callback, which hands the whole suggestion to toggleSkill and not just
        // its id.
        const SkillSuggestion skill = s._skillSuggestions[i];
        QList<QLabel*> tags;
        // The first three entries, indexes 0 to 2, get this tag, so the order of the list matters.
        // It is independent of the review tag: an entry at index 1 that needs review shows both.
        if (i < 3) tags << tag(nullptr, wizText(kSuggested), theme::kAccent);
        if (skill.needsReview) tags << tag(nullptr, wizText(kWizardPiecesStepNeedsReview), theme::kAmber);
        skills_->addWidget(checkRow(this, QStringLiteral("wizard-skill"), s._skillIds.contains(skill.id),
                                    skill.name, tags, skill.specialty,
                                    [this, skill] { state_->toggleSkill(skill); }));
    }
}

WizardTeamStep::WizardTeamStep(NewProjectWizardState* state, QWidget* parent) : WizardStep(state, parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 12);
    column->setSpacing(6);
    title_ = wizTitle(content);
    subtitle_ = wizSubtitle(content);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    roles_ = new QVBoxLayout;
    roles_->setSpacing(6);
    column->addLayout(roles_);
    column->addStretch(1);
    wizScroll(this, content);
}

// Works like the pieces step, with the role's name serving as its key in the state.
void WizardTeamStep::refresh() {
    title_->setText(wizText(kTeamTitle));
    subtitle_->setText(wizText(kTeamSubtitle));
    const NewProjectWizardState& s = *state_;
    const QList<TeamRole> roles = s._teamRoles();
    const QStringList pending = s._pending();
    QString signature = AppLocalizations::of().localeName();
    // The joined skills are part of the signature because the second line shows them: a role that
    // gains a skill is redrawn even if its mark stays the same.
    for (const TeamRole& role : roles)
        signature +=
            QChar(1) + role.role + role.skills.join(QChar(2)) + (s._roles.contains(role.role) ? "+" : "-");
    // Pending questions share the layout with the roles, so a change in them alone must also
    // trigger the rebuild.
    signature += pending.join(QChar(3));
    if (signature == signature_) return;
    signature_ = signature;
    wizClearLayout(roles_);
    if (roles.isEmpty())
        roles_->addWidget(line(this, wizText(kNoRoles), 12.5, QFont::Normal, theme::kFaintText));
    for (const TeamRole& role : roles) {
        const QString title = role.role;
        // Decides both the check mark and the accent tint of the row.
        const bool chosen = s._roles.contains(title);
        roles_->addWidget(checkRow(
            this, QStringLiteral("wizard-role"), chosen, title, {},
            role.specialty + QStringLiteral(" · ") + role.skills.join(QStringLiteral(", ")),
            [this, title] { state_->toggleRole(title); }, chosen));
    }
    // Added to roles_ as well, so the next wizClearLayout covers this block too. It does not
    // depend on the roles: with none derived, the hint and the pending questions appear together.
    // Without questions there is no heading.
    if (!pending.isEmpty()) {
        roles_->addSpacing(8);
        roles_->addWidget(line(this, wizText(kPending) + QString::number(pending.size()) + QLatin1Char(')'),
                               13, QFont::Bold, theme::kAmber));
        for (const QString& question : pending)
            roles_->addWidget(
                line(this, QStringLiteral("· ") + question, 12, QFont::Normal, theme::kSecondaryText));
    }
}

}  // namespace vx::app
