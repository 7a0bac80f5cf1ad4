#pragma once

#include <QApplication>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

/// Acts on each modal window of the program as it comes up, found by its name; a
/// handler returns false while the window is not yet where it should be.
struct ModalDriver {
    QTimer timer;
    QMap<QString, std::function<bool(QWidget *)>> handlers;
    QSet<QWidget *> handled;
    bool busy = false;

    ModalDriver()
    {
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (busy || !w || handled.contains(w))
                return;
            const auto it = handlers.constFind(w->objectName());
            if (it == handlers.constEnd())
                return;
            busy = true;
            if ((*it)(w)) {
                handled.insert(w);
                // A later window may be made at the same address.
                QObject::connect(w, &QObject::destroyed, &timer, [this, w] { handled.remove(w); });
            }
            busy = false;
        });
        timer.start();
    }
    void on(const QString &name, std::function<bool(QWidget *)> handler) { handlers.insert(name, handler); }
};
