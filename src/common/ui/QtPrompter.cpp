#include "QtPrompter.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QVBoxLayout>

PromptAnswer QtPrompter::ask(const PromptMessage &message)
{
    QMessageBox box(m_parent);
    box.setText(message.text);
    box.setWindowTitle(message.title.isEmpty() ? QStringLiteral("Velk") : message.title);
    switch (message.icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (message.buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (QAbstractButton *yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Sì"));
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Annulla"));
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: return message.buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

std::optional<QString> QtPrompter::input(const QString &text, const QString &title,
                                         const QString &initial)
{
    bool ok = false;
    const QString value = QInputDialog::getText(m_parent, title, text, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The program's date picker is `frmCalendar`, which lives with the calculation windows
// in a library above this one; that library installs it here at start-up. Until then
// (and in programs that do not link it) a plain calendar stands in.
using QtPrompterDatePicker = std::optional<QDate> (*)(QWidget *parent, const QDate &initial, const QString &title);

namespace {
QtPrompterDatePicker g_datePicker = nullptr;
}

void setQtPrompterDatePicker(QtPrompterDatePicker picker)
{
    g_datePicker = picker;
}

std::optional<QDate> QtPrompter::chooseDate(const QDate &initial, const QString &title)
{
    if (g_datePicker)
        return g_datePicker(m_parent, initial, title);
    QDialog dialog(m_parent);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Scegli data") : title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

std::optional<QString> QtPrompter::chooseFile(const QString &title, const QString &filter, bool save,
                                              const QString &initial)
{
    const QString path = save ? QFileDialog::getSaveFileName(m_parent, title, initial, filter)
                              : QFileDialog::getOpenFileName(m_parent, title, initial, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
