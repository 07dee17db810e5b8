// Base of a top-level window that hosts one child widget: creation at a
// DPI-scaled placement, the title-bar theme, focus for the child, and the end
// of the event loop when the window closes, if asked to.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QEvent;

namespace vx::runner {

struct Placement {
    QPoint origin;
    QSize size;

    bool operator==(const Placement&) const = default;
};

// Origin and size in logical pixels (96 dpi) for a screen of `dpi`: each
// coordinate times dpi / 96, truncated toward zero.
Placement scale_for_dpi(QPoint origin, QSize size, int dpi);

// Dark title bar or not for the user's "apps use the light theme" value:
// 0 means dark; no value means leave the title bar alone.
std::optional<bool> title_bar_dark(std::optional<std::uint32_t> apps_use_light_theme);

class WindowBase {
public:
    WindowBase();
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Creates the window, hidden, and runs on_create. An earlier window of
    // this object is destroyed first.
    bool create_window(const QString& title, QPoint origin, QSize size);
    // Runs on_destroy and destroys the window if there is one.
    void destroy();
    // Adopts the widget as the window's content, filling the client area,
    // and gives it the focus.
    void set_child_content(QWidget* content);
    QRect client_area() const;
    // The top-level window, null when there is none.
    QWidget* window_handle() const;
    void set_quit_on_close(bool quit_on_close);
    // Called once a close of the window went through, before the window and
    // its content are destroyed.
    void set_on_close(std::function<void()> on_close);
    // Shows the window maximised; true when it was visible before.
    bool show_maximised();

    static void update_title_bar_theme(QWidget& window);

protected:
    virtual bool on_create() { return true; }
    virtual void on_destroy() {}
    // Sees every event of the window before its default handling; true when
    // the event was handled here.
    virtual bool window_message_handler(QEvent& event);

private:
    class Frame;

    void window_closed();

    bool quit_on_close_ = false;
    std::function<void()> on_close_;
    Frame* window_ = nullptr;
    QPointer<QWidget> child_content_;
};

}  // namespace vx::runner
