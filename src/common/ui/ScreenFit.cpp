#include "ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Frame and title bar around the client area, as far as the window system tells them:
// before the first show a window has none yet, so a usual title bar is allowed for.
QMargins frameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
               frame.bottom() - client.bottom());
    if (m.isNull())
        m = QMargins(0, 0, 0, 0);
    return m;
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
                !widget->isMaximized() && !widget->isFullScreen())
                ScreenFit::fit(*widget, ScreenFit::availableArea(*widget));
        }
        return false;
    }
};

} // namespace

QRect ScreenFit::availableArea(const QWidget &window)
{
    const QWidget *parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    QScreen *screen = parent && parent->isVisible() ? parent->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void ScreenFit::fit(QWidget &window, const QRect &area)
{
    if (!area.isValid())
        return;
    const QMargins m = frameMargins(window);
    const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
    QSize size = window.size().boundedTo(room);
    // A window never opens smaller than its content allows, nor larger than the area:
    // where the two clash the area wins and the content scrolls.
    size = size.expandedTo(window.minimumSize().boundedTo(room));
    if (size != window.size())
        window.resize(size);

    QRect client(window.pos() + QPoint(m.left(), m.top()), window.size());
    const QWidget *parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (qobject_cast<QDialog *>(&window) && parent && parent->isVisible())
        client.moveCenter(parent->geometry().center());
    // The frame inside the area, its top left corner first.
    const QRect inner = area.marginsRemoved(m);
    client.moveLeft(std::clamp(client.left(), inner.left(), std::max(inner.left(), inner.right() - client.width() + 1)));
    client.moveTop(std::clamp(client.top(), inner.top(), std::max(inner.top(), inner.bottom() - client.height() + 1)));
    window.move(client.topLeft() - QPoint(m.left(), m.top()));
}

void ScreenFit::install(QApplication &app)
{
    app.installEventFilter(new Filter(&app));
}
