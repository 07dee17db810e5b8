// The shared dialogs answered without a user: each case acts on the open
// dialog from the event loop that exec() runs, and the snack bar.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "l10n/app_localizations.h"
#include "support/qtest_registry.h"
#include "ui/common/dialogs.h"

using namespace vx::app;

namespace {

// Runs `act` on the modal dialog once exec() has shown it.
void whenOpen(const std::function<void(QWidget*)>& act) {
    // A zero timer fires once an event loop runs, so whenOpen has to be called before the call
    // that opens the dialog. The callback is copied into the timer, but the variables it captures
    // by reference stay alive because that call blocks in the same test function.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog != nullptr);
        // A failed QVERIFY or QCOMPARE inside act returns from act alone, so control comes back
        // here with the dialog still open and the check below gets to close it.
        act(dialog);
        // Every case closes the dialog; one left open would keep exec() waiting.
        if (dialog->isVisible()) {
            // Rejecting first ends exec(), so the test function can return and report the failure
            // instead of hanging.
            static_cast<QDialog*>(dialog)->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

// Finds a descendant of the dialog by object name and type. QVERIFY can't be used here because it
// expands to a bare return and this function returns a value, so a missing part stops the whole
// run through qFatal.
template <class T>
T* part(QWidget* dialog, const char* name) {
    T* found = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no %s in the dialog", name);
    return found;
}

// The point lies three pixels in from the dialog's top left corner. The dialog fills the 900 by
// 640 window and its card sits in the middle, so the click misses the card.
void clickOutsideCard(QWidget* dialog) {
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
}

}  // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init and cleanup around each row, so no row sees the window of another.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The language is shared by the whole process and confirmDialogInSpanish changes it, so it
        // is set back before each row.
        AppLocalizations::setCurrent(QStringLiteral("en"));
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 640);
        window_->show();
    }
    void cleanup() { window_.reset(); }

    void promptText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("result");
        // White space at both ends is dropped and the space inside the name stays.
        QTest::newRow("Create trims") << "  Shop api \t"
                                      << "create" << true << "Shop api";
        QTest::newRow("Enter creates") << " Shop "
                                       << "enter" << true << "Shop";
        // Create and Enter must still close the dialog when there is no usable text, since
        // whenOpen fails a row whose dialog stays visible. The caller then gets no value, not an
        // empty string.
        QTest::newRow("white space only") << "   "
                                          << "create" << false << "";
        QTest::newRow("nothing typed, Enter") << ""
                                              << "enter" << false << "";
        QTest::newRow("Cancel") << "Shop"
                                << "cancel" << false << "";
        QTest::newRow("Escape") << "Shop"
                                << "escape" << false << "";
        QTest::newRow("click outside") << "Shop"
                                       << "outside" << false << "";
    }

    void promptText() {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(bool, answered);
        QFETCH(QString, result);

        whenOpen([&](QWidget* dialog) {
            auto* field = part<QLineEdit>(dialog, "promptTextField");
            QVERIFY(field->text().isEmpty());
            // The keys go to the field one by one, as from a keyboard, so the field's own key
            // handling takes part in the result.
            QTest::keyClicks(field, typed);
            if (action == "create")
                QTest::mouseClick(part<QPushButton>(dialog, "promptTextCreate"), Qt::LeftButton);
            if (action == "cancel")
                QTest::mouseClick(part<QPushButton>(dialog, "promptTextCancel"), Qt::LeftButton);
            if (action == "enter") QTest::keyClick(field, Qt::Key_Return);
            if (action == "escape") QTest::keyClick(field, Qt::Key_Escape);
            if (action == "outside") clickOutsideCard(dialog);
        });
        // The full qualification is needed because the slot of the same name hides the free
        // function inside this class.
        const std::optional<QString> answer = vx::app::promptText(window_.get(), "New blueprint", "Name");
        QCOMPARE(answer.has_value(), answered);
        // Rows without an answer leave their result column unused, and the optional is read only
        // after the line above has shown that it holds a value.
        if (answered) QCOMPARE(*answer, result);
    }

    void promptTextShowsTitleAndLabel() {
        QString title;
        QString label;
        whenOpen([&](QWidget* dialog) {
            // Texts are copied out while the dialog is open and compared after the call has
            // returned.
            title = part<QLabel>(dialog, "dialogTitle")->text();
            auto* fieldLabel = part<QLabel>(dialog, "promptTextLabel");
            label = fieldLabel->text();
            QCOMPARE(fieldLabel->textFormat(), Qt::PlainText);
            QCOMPARE(part<QPushButton>(dialog, "promptTextCreate")->text(), QStringLiteral("Create"));
            QCOMPARE(part<QPushButton>(dialog, "promptTextCancel")->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(part<QPushButton>(dialog, "promptTextCancel"), Qt::LeftButton);
        });
        // The tags in the title must come back unchanged, neither stripped nor escaped.
        vx::app::promptText(window_.get(), "<b>New</b>", "Name");
        QCOMPARE(title, QStringLiteral("<b>New</b>"));
        QCOMPARE(label, QStringLiteral("Name"));
    }

    void confirmDialog_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirmed");
        // Delete is the one action that confirms; each other way of closing the dialog counts as a
        // refusal.
        QTest::newRow("Delete") << "delete" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("click outside") << "outside" << false;
    }

    void confirmDialog() {
        QFETCH(QString, action);
        QFETCH(bool, confirmed);
        whenOpen([&](QWidget* dialog) {
            if (action == "delete")
                QTest::mouseClick(part<QPushButton>(dialog, "confirmDialogDelete"), Qt::LeftButton);
            if (action == "cancel")
                QTest::mouseClick(part<QPushButton>(dialog, "confirmDialogCancel"), Qt::LeftButton);
            // There is no text field here, so the key goes to the dialog itself.
            if (action == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
            if (action == "outside") clickOutsideCard(dialog);
        });
        QCOMPARE(vx::app::confirmDialog(window_.get(), "Delete project", "Sure?"), confirmed);
    }

    void confirmDialogInSpanish() {
        // The language has to be set before the dialog is built, as its button texts are read from
        // the open dialog.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        QString message;
        QStringList buttons;
        whenOpen([&](QWidget* dialog) {
            auto* text = part<QLabel>(dialog, "dialogMessage");
            QCOMPARE(text->textFormat(), Qt::PlainText);
            message = text->text();
            buttons << part<QPushButton>(dialog, "confirmDialogCancel")->text()
                    << part<QPushButton>(dialog, "confirmDialogDelete")->text();
            QTest::mouseClick(part<QPushButton>(dialog, "confirmDialogCancel"), Qt::LeftButton);
        });
        // Title and message arrive already in the caller's language; the dialog supplies just the
        // button texts.
        QVERIFY(!vx::app::confirmDialog(window_.get(), "Eliminar proyecto", "<i>¿Seguro?</i>"));
        QCOMPARE(message, QStringLiteral("<i>¿Seguro?</i>"));
        QCOMPARE(buttons, (QStringList{"Cancelar", "Eliminar"}));
    }

    // The dialog covers the parent's window, with the card in its middle.
    void dialogCoversTheWindow() {
        QRect covered;
        QRect card;
        whenOpen([&](QWidget* dialog) {
            covered = dialog->geometry();
            card = part<QWidget>(dialog, "dialogCard")->geometry();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The parent passed is a child of the window, yet the dialog must cover the top-level
        // window around it.
        QWidget child(window_.get());
        vx::app::confirmDialog(&child, "T", "M");
        QCOMPARE(covered, window_->geometry());
        // The card's position is relative to its parent, so it is compared with half the covered
        // size and not with covered.center(), which includes the window's place on the screen. One
        // pixel is allowed for rounding: a centred card 400 wide spans 250 to 649, whose centre is
        // 449 against 900 / 2 = 450.
        QVERIFY(qAbs(card.center().x() - covered.width() / 2) <= 1);
        QVERIFY(qAbs(card.center().y() - covered.height() / 2) <= 1);
    }

    void snackBar() {
        auto* inner = new QWidget(window_.get());
        showSnackBar(inner, QStringLiteral("<b>first</b>"));
        showSnackBar(inner, QStringLiteral("Saved"));
        QList<QLabel*> shown;
        // A replaced bar may still exist as a hidden child, so only visible ones are counted; the
        // second message must have taken the place of the first.
        for (QLabel* bar : window_->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (bar->isVisible()) shown << bar;
        QCOMPARE(shown.size(), 1);
        QLabel* bar = shown.first();
        QCOMPARE(bar->text(), QStringLiteral("Saved"));
        QCOMPARE(bar->textFormat(), Qt::PlainText);
        QCOMPARE(bar->parentWidget(), window_.get());
        // At the bottom of the window, and it follows the window's size.
        QVERIFY(bar->geometry().bottom() < window_->height());
        // With a height of 640 the bar's bottom edge must lie between 601 and 639.
        QVERIFY(bar->geometry().bottom() > window_->height() - 40);
        // No event loop turn follows, so the bar has to move during the resize itself.
        window_->resize(700, 500);
        QVERIFY(bar->geometry().bottom() > 500 - 40);
        QVERIFY(bar->geometry().right() < 700);
    }

private:
    std::unique_ptr<QWidget> window_;
};

VX_QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
