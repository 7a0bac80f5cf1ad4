/*
 * A modal month calendar for choosing a date, plus the hook that makes it the prompter library's
 * date picker. The arrow labels, the grid's clicks and the grid's keys all change the selected
 * date through setDate, which updates the month title and repaints the grid. The grid places each
 * day from the weekday of the month's first day, with Sunday first. Accept and reject end the
 * dialog through done, which saves the placement when settings were given. GetDate runs the dialog
 * and copies back the chosen date only on acceptance.
 */
#include "CalendarWindow.h"

#include "Clock.h"
#include "DateFormat.h"
#include "PlacementSaver.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <optional>

// Defined beside QtPrompter, in the library below this one, which cannot name this window.
using QtPrompterDatePicker = std::optional<QDate> (*)(QWidget *parent, const QDate &initial,
                                                      const QString &title);
void setQtPrompterDatePicker(QtPrompterDatePicker picker);

namespace {

// Set by installAsDatePicker and read on every pick, because a plain function pointer cannot carry
// them; null means no placement saving and the system date.
Settings *g_pickerSettings = nullptr;
const Clock *g_pickerClock = nullptr;

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QString &title)
{
    QDate date = initial;
    // The date is edited in place; a cancelled dialog yields no date rather than the initial one.
    if (!CalendarWindow::GetDate(date, title, parent, g_pickerSettings, g_pickerClock))
        return std::nullopt;
    return date;
}

// "<<" and ">>": a press moves one month, a double click one more.
class MonthArrow : public QLabel {
public:
    MonthArrow(const QString &text, std::function<void()> step, QWidget *parent)
        : QLabel(text, parent), m_step(std::move(step))
    {
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setMinimumWidth(32);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_step();
    }
    // The second press of a double click arrives as the double click alone: one more month.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // A double click therefore steps twice in all: once on its first press, once here.
        if (event->button() == Qt::LeftButton)
            m_step();
    }

private:
    std::function<void()> m_step;
};

// The initials of the weekdays over the grid's columns.
class WeekdayHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const char *const names[] = {"dom", "lun", "mar", "mer", "gio", "ven", "sab"};
        QPainter p(this);
        // Uses the same (width - 1) / 7 column width as the grid, and names start on Sunday to
        // match it, so each initial sits over its column.
        const int w = (width() - 1) / 7;
        for (int c = 0; c < 7; ++c)
            p.drawText(QRect(c * w, 0, w, height()), Qt::AlignCenter, QString::fromLatin1(names[c]));
    }
};

} // namespace

/// The day grid: 7 columns (Sunday first) by 6 rows.
class CalendarGrid : public QWidget {
public:
    CalendarGrid(CalendarWindow *window, const QDate &today)
        : QWidget(window), m_window(window), m_today(today)
    {
        setObjectName(QStringLiteral("Picture1"));
        setFocusPolicy(Qt::StrongFocus);
        // Cells of 34 by 26 pixels, plus one pixel for the (size - 1) division the cell sizes use.
        setMinimumSize(7 * 34 + 1, 6 * 26 + 1);
        setAutoFillBackground(true);
    }

    int cellWidth() const { return (width() - 1) / 7; }
    int cellHeight() const { return (height() - 1) / 6; }
    /// Weekday of the 1st of the shown month, Sunday 0.
    int offset() const { return QDate(m_window->date().year(), m_window->date().month(), 1).dayOfWeek() % 7; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QDate shown = m_window->date();
        const int w = cellWidth(), h = cellHeight(), o = offset();
        const QFont normal = font();
        QFont bold = normal;
        bold.setBold(true);
        for (int i = 1; i <= shown.daysInMonth(); ++i) {
            // Cell index counted from the grid's first cell: a month starting on Wednesday has
            // offset 3, so day 1 sits in column 3 of row 0, and day 5 (3 + 5 - 1 = 7) in column 0
            // of row 1.
            const int c = o + i - 1;
            const QRect cell((c % 7) * w, (c / 7) * h, w, h);
            // Today is bold only when the shown month and year are also today's.
            const bool isToday =
                i == m_today.day() && shown.month() == m_today.month() && shown.year() == m_today.year();
            p.setFont(isToday ? bold : normal);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell, Qt::AlignCenter, QString::number(i));
            if (i == shown.day()) {
                // the selected day stands out as a raised button
                const QRect r = cell.adjusted(1, 1, -2, -2);
                p.setPen(palette().color(QPalette::Light));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(palette().color(QPalette::Shadow));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QDate shown = m_window->date();
        const QPoint at = event->position().toPoint();
        // Guards the divisions below when the widget is too small to hold a whole cell.
        if (cellWidth() <= 0 || cellHeight() <= 0)
            return;
        const int col = at.x() / cellWidth(), row = at.y() / cellHeight();
        // Clicks on the leftover pixels to the right of or below the last cell are ignored.
        if (col > 6 || row > 5)
            return;
        // Inverts the paint mapping: with offset 3, column 0 of row 1 gives 0 + 7 - 3 + 1 = 5.
        // Cells before the 1st or after the last day give out-of-range days and are ignored.
        const int day = col + row * 7 - offset() + 1;
        if (day >= 1 && day <= shown.daysInMonth())
            m_window->setDate(QDate(shown.year(), shown.month(), day));
    }

    // The first press of the double click has already selected the cell, so accepting here returns
    // the clicked day.
    void mouseDoubleClickEvent(QMouseEvent *) override { m_window->accept(); }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QDate d = m_window->date();
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_window->accept();
            return;
        case Qt::Key_Escape:
            m_window->reject();
            return;
        case Qt::Key_PageUp:
            m_window->moveMonths(-1);
            return;
        case Qt::Key_PageDown:
            m_window->moveMonths(1);
            return;
        // Arrow keys may cross into another month; setDate then shows that month.
        case Qt::Key_Left:
            m_window->setDate(d.addDays(-1));
            return;
        case Qt::Key_Right:
            m_window->setDate(d.addDays(1));
            return;
        case Qt::Key_Up:
            m_window->setDate(d.addDays(-7));
            return;
        case Qt::Key_Down:
            m_window->setDate(d.addDays(7));
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

private:
    CalendarWindow *m_window;
    QDate m_today;
};

CalendarWindow::CalendarWindow(const QDate &date, const QString &title, const QDate &today, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_date(date.isValid() ? date : today), m_today(today)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Scegli data") : title);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *back = new MonthArrow(
        QStringLiteral("<<"), [this] { moveMonths(-1); }, this);
    back->setObjectName(QStringLiteral("Label2"));
    auto *forward = new MonthArrow(
        QStringLiteral(">>"), [this] { moveMonths(1); }, this);
    forward->setObjectName(QStringLiteral("Label3"));
    m_month = new QLabel(this);
    m_month->setObjectName(QStringLiteral("Label1"));
    m_month->setAlignment(Qt::AlignCenter);
    QFont f = m_month->font();
    f.setBold(true);
    m_month->setFont(f);
    top->addWidget(back);
    top->addWidget(m_month, 1);
    top->addWidget(forward);
    outer->addLayout(top);

    auto *header = new WeekdayHeader(this);
    header->setFixedHeight(header->fontMetrics().height() + 4);
    outer->addWidget(header);
    m_grid = new CalendarGrid(this, today);
    outer->addWidget(m_grid, 1);
    auto *hint = new QLabel(QStringLiteral("doppio click per selezionare"), this);
    hint->setObjectName(QStringLiteral("Label4"));
    hint->setAlignment(Qt::AlignCenter);
    outer->addWidget(hint);

    // Runs only after m_month and m_grid exist, because setDate writes the title and repaints the
    // grid.
    setDate(m_date);
    m_grid->setFocus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CalendarWindow::setDate(const QDate &date)
{
    // An invalid date is ignored, and the previous date stays selected.
    if (!date.isValid())
        return;
    m_date = date;
    m_month->setText(nomeMese(date.month()) + QLatin1Char(' ') + QString::number(date.year()));
    m_grid->update();
}

void CalendarWindow::moveMonths(int months)
{
    // QDate::addMonths clamps to the last day of the target month, e.g. 31 January plus one month
    // gives the end of February.
    setDate(m_date.addMonths(months));
}

void CalendarWindow::done(int result)
{
    // Accept, reject and the title-bar close button all end in done, so the placement is saved
    // however the dialog closes.
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}

bool CalendarWindow::GetDate(QDate &date, const QString &title, QWidget *parent, Settings *settings,
                             const Clock *clock)
{
    // The clock, when given, decides which day is today, both for the default date and for the
    // bold cell.
    CalendarWindow window(date, title, clock ? clock->today() : QDate::currentDate(), parent);
    window.setSettings(settings);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The caller's date changes only on acceptance; a cancelled dialog leaves it as it was.
    date = window.date();
    return true;
}

void CalendarWindow::installAsDatePicker(Settings *settings, const Clock *clock)
{
    // Stored before the picker is registered, so every later prompter date request opens this
    // calendar with these services.
    g_pickerSettings = settings;
    g_pickerClock = clock;
    setQtPrompterDatePicker(&pickDate);
}
