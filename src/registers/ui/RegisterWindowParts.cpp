#include "RegisterWindowParts.h"

#include "BackgroundTask.h"
#include "TaskStrip.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QMenuBar>

QVBoxLayout *frameRegisterWindow(QDialog &window, const char *objectName, const QString &title,
                                 QMenuBar **menuBar)
{
    window.setObjectName(QString::fromLatin1(objectName));
    window.setWindowTitle(QStringLiteral("Velk ") + QStringLiteral(VELK_VERSION) + QLatin1Char(' ') + title);
    auto *outer = new QVBoxLayout(&window);
    if (menuBar) {
        *menuBar = new QMenuBar(&window);
        outer->setMenuBar(*menuBar);
    }
    return outer;
}

QDateEdit *periodDateBox(QWidget *parent, const char *objectName, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return edit;
}

TaskStrip *addTaskStrip(QBoxLayout *layout, BackgroundTask &task, const QList<QWidget *> &widgets,
                        const QList<QAction *> &actions)
{
    auto *strip = new TaskStrip(task, layout->parentWidget());
    layout->addWidget(strip);
    auto enable = [widgets, actions](bool on) {
        for (QWidget *w : widgets)
            w->setEnabled(on);
        for (QAction *a : actions)
            a->setEnabled(on);
    };
    QObject::connect(&task, &BackgroundTask::started, strip, [enable] { enable(false); });
    QObject::connect(&task, &BackgroundTask::finished, strip, [enable] { enable(true); });
    return strip;
}
