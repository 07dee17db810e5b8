/*
 * Tests WindowBase through ProbeWindow, a subclass that counts the creation and destruction hooks
 * and can refuse to be created, along with the two free helpers for DPI scaling and the title bar
 * theme. The window tests follow a window from hidden creation through showing, focus and closing
 * to its deletion. The destruction count starts at one after a first creation, because
 * create_window runs the destroy hook before it builds anything.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "window_base.h"

namespace vx::runner {
namespace {

// Each value is multiplied by dpi / 96 and loses its fraction. At 120 dpi the factor is 1.25, so
// 1440 x 900 becomes 1800 x 1125 and an origin of 10 goes from 12.5 to 12.
TEST(ScaleForDpi, ScalesLogicalPixelsAndTruncatesTowardZero) {
    struct Case {
        QPoint origin;
        QSize size;
        int dpi;
        Placement expected;
    };
    const Case cases[] = {
        {{10, 10}, {1440, 900}, 96, {{10, 10}, {1440, 900}}},
        {{10, 10}, {1440, 900}, 120, {{12, 12}, {1800, 1125}}},
        {{10, 10}, {1440, 900}, 144, {{15, 15}, {2160, 1350}}},
        // A screen left of the primary one: -12.5 goes to -12, not -13.
        {{-10, 5}, {3, 3}, 120, {{-12, 6}, {3, 3}}},
    };
    for (const Case& c : cases) {
        const Placement scaled = scale_for_dpi(c.origin, c.size, c.dpi);
        EXPECT_EQ(scaled, c.expected) << c.dpi << " dpi, origin " << c.origin.x() << "," << c.origin.y()
                                      << ": got " << scaled.origin.x() << "," << scaled.origin.y() << " "
                                      << scaled.size.width() << "x" << scaled.size.height();
    }
}

TEST(TitleBarDark, FollowsTheAppsThemeValue) {
    // No theme value gives no answer, which differs from light. Of the values present only 0 means
    // dark; an unexpected 7 counts as light.
    EXPECT_EQ(title_bar_dark(std::nullopt), std::nullopt);
    EXPECT_EQ(title_bar_dark(0u), true);
    EXPECT_EQ(title_bar_dark(1u), false);
    EXPECT_EQ(title_bar_dark(7u), false);
}

// Counts the hooks, and can refuse its creation.
class ProbeWindow : public WindowBase {
public:
    // Destroys the window while this class is still whole. Once the base destructor runs, a
    // virtual call no longer reaches this on_destroy().
    ~ProbeWindow() override { destroy(); }
    bool accept_create = true;
    int creates = 0;
    int destroys = 0;

protected:
    bool on_create() override {
        ++creates;
        return accept_create;
    }
    void on_destroy() override { ++destroys; }
};

TEST(WindowBase, CreatesAHiddenWindowWithTitleAndPlacement) {
    ProbeWindow window;
    EXPECT_EQ(window.window_handle(), nullptr);
    ASSERT_TRUE(window.create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)));
    QWidget* handle = window.window_handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isWindow());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(handle->windowTitle(), QStringLiteral("Vermilux Studio"));
    EXPECT_EQ(handle->pos(), QPoint(10, 10));
    EXPECT_EQ(handle->size(), QSize(1440, 900));
    // The client area is in the window's own coordinates, so it starts at 0, 0 although the window
    // sits at 10, 10.
    EXPECT_EQ(window.client_area(), QRect(0, 0, 1440, 900));
    EXPECT_EQ(window.creates, 1);
}

TEST(WindowBase, CreatingAgainDestroysTheEarlierWindow) {
    ProbeWindow window;
    ASSERT_TRUE(window.create_window(QStringLiteral("first"), QPoint(0, 0), QSize(100, 100)));
    // Watches the first widget itself, since window_handle() already names the second one after
    // the next creation.
    QPointer<QWidget> first = window.window_handle();
    ASSERT_TRUE(window.create_window(QStringLiteral("second"), QPoint(0, 0), QSize(100, 100)));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.window_handle()->windowTitle(), QStringLiteral("second"));
    EXPECT_EQ(window.destroys, 2);  // one at each creation
}

TEST(WindowBase, RefusedCreationFailsAndKeepsTheWindowUntilDestroyed) {
    ProbeWindow window;
    window.accept_create = false;
    EXPECT_FALSE(window.create_window(QStringLiteral("x"), QPoint(0, 0), QSize(100, 100)));
    // A refusal does not clean up by itself: the window stays until destroy() or another creation.
    EXPECT_NE(window.window_handle(), nullptr);
    window.destroy();
    EXPECT_EQ(window.window_handle(), nullptr);
}

TEST(WindowBase, ChildContentFillsTheClientAreaAndGetsTheFocusBackOnActivation) {
    ProbeWindow window;
    ASSERT_TRUE(window.create_window(QStringLiteral("x"), QPoint(0, 0), QSize(400, 300)));
    // Created without a parent; set_child_content() places it under the window, which then deletes
    // it.
    auto* content = new QWidget;
    content->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(field);
    auto* outside = new QLineEdit;  // focusable, but not part of the content
    window.set_child_content(content);
    // Adding it to the window's layout makes it a child of the same window, so it can hold the
    // window's focus without being part of the content.
    window.window_handle()->layout()->addWidget(outside);

    window.show_maximised();
    QApplication::processEvents();
    window.window_handle()->resize(500, 350);
    // The layout resizes the content while events are handled, so the widths are compared only
    // after this.
    QApplication::processEvents();
    EXPECT_EQ(content->parentWidget(), window.window_handle());
    EXPECT_EQ(content->width(), window.client_area().width());

    // The content's own inner focus survives an activation...
    field->setFocus();
    // Sent by hand, so the test does not depend on the platform really activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.window_handle(), &activate);
    EXPECT_EQ(window.window_handle()->focusWidget(), field);
    // ...a focus outside it goes back to the content.
    outside->setFocus();
    QApplication::sendEvent(window.window_handle(), &activate);
    EXPECT_EQ(window.window_handle()->focusWidget(), content);
}

TEST(WindowBase, ShowMaximisedTellsWhetherTheWindowWasVisible) {
    ProbeWindow window;
    EXPECT_FALSE(window.show_maximised());  // no window
    ASSERT_TRUE(window.create_window(QStringLiteral("x"), QPoint(0, 0), QSize(100, 100)));
    // The result is the visibility before the call, so the first show gives false and the repeated
    // one true.
    EXPECT_FALSE(window.show_maximised());
    EXPECT_TRUE(window.window_handle()->isVisible());
    EXPECT_TRUE(window.window_handle()->isMaximized());
    EXPECT_TRUE(window.show_maximised());
}

TEST(WindowBase, AClosedWindowIsDestroyedAndARefusedCloseKeepsIt) {
    ProbeWindow window;
    ASSERT_TRUE(window.create_window(QStringLiteral("x"), QPoint(0, 0), QSize(100, 100)));
    window.show_maximised();

    // The app may refuse the close (unsaved edits).
    struct Refuse : QObject {
        // Returning true stops the close event before the window sees it, and ignoring it makes
        // close() return false.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::Close) return false;
            event->ignore();
            return true;
        }
    } refuse;
    QPointer<QWidget> handle = window.window_handle();
    handle->installEventFilter(&refuse);
    EXPECT_FALSE(handle->close());
    EXPECT_EQ(window.window_handle(), handle.data());
    // This one comes from the creation; the refused close must add nothing.
    EXPECT_EQ(window.destroys, 1);

    handle->removeEventFilter(&refuse);
    EXPECT_TRUE(handle->close());
    EXPECT_EQ(window.window_handle(), nullptr);
    EXPECT_EQ(window.destroys, 2);
    // The closed window is let go at once, but its widget is deleted later. No event loop is
    // running here to do that, so the deferred deletion is delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(handle.isNull());
}

}  // namespace
}  // namespace vx::runner
