#include "RegisterWindowParts.h"

#include <QBoxLayout>
#include <QCoreApplication>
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

CountingProgress::CountingProgress(QWidget *parent, const QString &title, const QString &text,
                                   const QString &suffix)
    : m_dialog(text + QStringLiteral("..."), QStringLiteral("Annulla"), 0, 0, parent), m_text(text),
      m_suffix(suffix)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(300);
    // The value stays at the start: set once, it starts the dialog's clock.
    m_dialog.setValue(0);
}

bool CountingProgress::step(qint64 done)
{
    m_dialog.setLabelText(m_text + QStringLiteral(": %1").arg(done) + m_suffix);
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}
