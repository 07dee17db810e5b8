#include "window_base.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

#include "platform/platform.h"

namespace vx::runner {

// The top-level widget itself. It hands every event to its owner first and
// tells it when a close went through (a close that someone refused does not
// end the window).
class WindowBase::Frame : public QWidget {
public:
    explicit Frame(WindowBase& owner) : owner_(&owner) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    void detach() { owner_ = nullptr; }

protected:
    bool event(QEvent* event) override {
        if (owner_ != nullptr && owner_->window_message_handler(*event)) return true;
        return QWidget::event(event);
    }

    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (event->isAccepted() && owner_ != nullptr) owner_->window_closed();
    }

private:
    WindowBase* owner_;
};

Placement scale_for_dpi(QPoint origin, QSize size, int dpi) {
    const double scale = dpi / 96.0;
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {QPoint(scaled(origin.x()), scaled(origin.y())),
            QSize(scaled(size.width()), scaled(size.height()))};
}

std::optional<bool> title_bar_dark(std::optional<std::uint32_t> apps_use_light_theme) {
    if (!apps_use_light_theme) return std::nullopt;
    return *apps_use_light_theme == 0;
}

WindowBase::WindowBase() = default;

WindowBase::~WindowBase() {
    // Only the base's hook can run here: the subclass is gone already.
    destroy();
}

bool WindowBase::create_window(const QString& title, QPoint origin, QSize size) {
    destroy();
    const Placement placement = scale_for_dpi(origin, size, platform::logical_dpi_near(origin));
    window_ = new Frame(*this);
    window_->setWindowTitle(title);
    window_->move(placement.origin);
    window_->resize(placement.size);
    update_title_bar_theme(*window_);
    return on_create();
}

void WindowBase::destroy() {
    // From the destructor this runs the base's own step, as meant: a derived
    // window calls destroy() in its own destructor first.
    on_destroy();  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    if (window_ != nullptr) {
        Frame* window = window_;
        window_ = nullptr;
        window->detach();
        delete window;
    }
}

void WindowBase::window_closed() {
    if (on_close_) on_close_();
    // The close event is still being delivered to the frame: let it go once
    // the event is over.
    Frame* window = window_;
    window_ = nullptr;
    window->detach();
    destroy();
    window->deleteLater();
    if (quit_on_close_) QCoreApplication::quit();
}

void WindowBase::set_child_content(QWidget* content) {
    child_content_ = content;
    if (window_ == nullptr || content == nullptr) return;
    window_->layout()->addWidget(content);
    content->setGeometry(client_area());
    content->setFocus();
}

QRect WindowBase::client_area() const {
    return window_ != nullptr ? window_->rect() : QRect();
}

QWidget* WindowBase::window_handle() const {
    return window_;
}

void WindowBase::set_quit_on_close(bool quit_on_close) {
    quit_on_close_ = quit_on_close;
}

void WindowBase::set_on_close(std::function<void()> on_close) {
    on_close_ = std::move(on_close);
}

bool WindowBase::show_maximised() {
    if (window_ == nullptr) return false;
    const bool was_visible = window_->isVisible();
    window_->showMaximized();
    return was_visible;
}

void WindowBase::update_title_bar_theme(QWidget& window) {
    if (const std::optional<bool> dark = title_bar_dark(platform::apps_use_light_theme()))
        platform::set_dark_title_bar(window, *dark);
}

bool WindowBase::window_message_handler(QEvent& event) {
    switch (event.type()) {
    case QEvent::WindowActivate:
        // The content keeps its own inner focus; only a window whose focus
        // lies outside it hands the focus back to it.
        if (child_content_ != nullptr && window_ != nullptr) {
            QWidget* focus = window_->focusWidget();
            if (focus == nullptr || (focus != child_content_ && !child_content_->isAncestorOf(focus)))
                child_content_->setFocus();
        }
        return false;
    case QEvent::ThemeChange:
        if (window_ != nullptr) update_title_bar_theme(*window_);
        return false;
    default:
        return false;
    }
}

}  // namespace vx::runner
