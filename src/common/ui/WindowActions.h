#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

/// A named command of `menu` in a window's menu bar, whose key works wherever the focus
/// is in `window`.
QAction *addWindowAction(QWidget *window, QMenu *menu, const QString &name, const QString &text,
                         const QKeySequence &key = {});
