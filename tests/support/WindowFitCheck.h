#pragma once

#include "ScreenFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Every window a window test opens must fit the screen it opens on and hold its visible
// controls inside itself: the test screen is a small one (1280x720), as in a surgery.
class WindowFitCheck : public QObject {
    static std::string text(const QRect &r)
    {
        return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
    }

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return false;
        const QRect area = ScreenFit::availableArea(*window);
        const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                            : window->objectName();
        if (!area.contains(window->frameGeometry()))
            ADD_FAILURE() << "window " << name.toStdString() << " " << text(window->frameGeometry())
                          << " does not fit the free area " << text(area);
        // Pending layout passes first, as the first paint would run them.
        if (window->layout())
            window->layout()->activate();
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->layout())
                child->layout()->activate();
        const QRect inside = window->rect();
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isWindow() || !child->isVisibleTo(window) || insideScrolledContent(child, window))
                continue;
            const QRect r(child->mapTo(window, QPoint(0, 0)), child->size());
            if (!inside.contains(r))
                ADD_FAILURE() << "in window " << name.toStdString() << ", "
                              << (child->objectName().isEmpty() ? child->metaObject()->className()
                                                                : child->objectName().toStdString())
                              << " " << text(r) << " lies outside " << text(inside);
        }
        return false;
    }

private:
    // Content under a scroll area's viewport may lie past the window: it scrolls.
    static bool insideScrolledContent(const QWidget *child, const QWidget *window)
    {
        for (const QWidget *w = child->parentWidget(); w && w != window; w = w->parentWidget())
            if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()))
                if (area->viewport() == w)
                    return true;
        return false;
    }
};
