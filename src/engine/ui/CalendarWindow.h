#pragma once

#include <QDate>
#include <QDialog>

class Clock;
class QLabel;
class Settings;
class CalendarGrid;

/// The program's date picker `frmCalendar`: a month grid, Sunday first, with "<<" and
/// ">>" for the months. A click selects a day; a double click or Enter accepts it; Esc
/// and the close box leave without a date.
class CalendarWindow : public QDialog {
    Q_OBJECT
public:
    CalendarWindow(const QDate &date, const QString &title, const QDate &today, QWidget *parent = nullptr);

    /// Shows the picker on `date`; true when the doctor accepted a day, which is then in
    /// `date` (otherwise `date` is left as it was).
    static bool GetDate(QDate &date, const QString &title = {}, QWidget *parent = nullptr,
                        Settings *settings = nullptr, const Clock *clock = nullptr);

    /// Makes this window the date picker of the program's message service (QtPrompter).
    static void installAsDatePicker(Settings *settings = nullptr, const Clock *clock = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// The selected day.
    QDate date() const { return m_date; }
    /// Moves the selection, painting another month when the day lies outside the shown one.
    void setDate(const QDate &date);
    /// Moves by months, keeping the day number (clipped to the month's end).
    void moveMonths(int months);

protected:
    void done(int result) override;

private:
    QDate m_date;
    QDate m_today;
    Settings *m_settings = nullptr;
    QLabel *m_month = nullptr;
    CalendarGrid *m_grid = nullptr;
};
