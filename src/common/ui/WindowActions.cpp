#include "WindowActions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QAction *addWindowAction(QWidget *window, QMenu *menu, const QString &name, const QString &text,
                         const QKeySequence &key)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    window->addAction(a);
    return a;
}
