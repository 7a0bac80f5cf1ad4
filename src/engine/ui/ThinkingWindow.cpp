#include "ThinkingWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The picture closes the window when clicked.
class ClosingPicture : public QLabel {
public:
    ClosingPicture(QDialog *window) : QLabel(window), m_window(window)
    {
        setPixmap(window->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *) override { m_window->accept(); }

private:
    QDialog *m_window;
};

} // namespace

ThinkingWindow::ThinkingWindow(int milliseconds, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_milliseconds(milliseconds)
{
    setObjectName(QStringLiteral("thinking"));
    auto *layout = new QHBoxLayout(this);
    auto *picture = new ClosingPicture(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    layout->addWidget(picture);
    auto *text = new QLabel(QStringLiteral("thinking..."), this);
    text->setObjectName(QStringLiteral("Label1"));
    QFont f = text->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    text->setFont(f);
    layout->addWidget(text);
    setStyleSheet(QStringLiteral("ThinkingWindow { border: 1px solid gray; }"));
}

void ThinkingWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    else if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QTimer::singleShot(m_milliseconds, this, &ThinkingWindow::accept);
}
