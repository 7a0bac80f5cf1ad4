#include "CoverageBar.h"

#include "Coverage.h"
#include "MainWindowUi.h"
#include "NumberFormat.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

namespace {

const QString caption = QStringLiteral("copertura terapeutica");

void setTip(MainWindowUi &ui, const QString &tip)
{
    for (QFrame *part : {ui.coverageBar, ui.coverageGreen, ui.coverageRed})
        part->setToolTip(tip);
}

} // namespace

namespace CoverageBar {

QString tooltip(const Coverage &c, QChar separator)
{
    const TimeInRange &t = c.timeInRange;
    if (t.days <= 0)
        return caption;
    return caption + QStringLiteral("\ntempo nel range terapeutico (interpolazione lineare di Rosendaal): ") +
           NumberFormat::pattern(t.percent, QStringLiteral("##0.0"), separator) + QStringLiteral(" % (") +
           QString::number(t.daysInRange) + QStringLiteral(" giorni su ") + QString::number(t.days) +
           QStringLiteral(")");
}

void draw(MainWindowUi &ui, const Coverage &c, QChar separator)
{
    // The whole bar stands for 100 %, as its scale above it says.
    const int height = ui.coverageBar->height();
    const double full = ui.coverageBar->width();
    // Readings entered out of date order can push the figures past 100 %: the bar stops
    // at its full width.
    const int green = qRound(std::clamp(double(c.coverage), 0.0, 100.0) * full / 100.0);
    const int red = std::min(green, qRound(std::clamp(double(c.overRange), 0.0, 100.0) * full / 100.0));
    ui.coverageGreen->setGeometry(0, 0, green, height);
    ui.coverageGreen->setVisible(c.coverage != 0);
    // The red tail ends where the green part ends: the covered time spent above the range.
    ui.coverageRed->setGeometry(green - red, 0, red, height);
    ui.coveragePercent->setText(c.coverage == 0
                                    ? QStringLiteral("0,0")
                                    : NumberFormat::pattern(c.coverage, QStringLiteral("###.0#"), separator));
    ui.coverageDays[0]->setText(QString::number(c.daysAtOrAboveMin));
    ui.coverageDays[1]->setText(QString::number(c.totalDays));
    setTip(ui, tooltip(c, separator));
}

void clear(MainWindowUi &ui)
{
    ui.coverageGreen->setGeometry(0, 0, 0, ui.coverageBar->height());
    ui.coverageRed->setGeometry(0, 0, 0, ui.coverageBar->height());
    ui.coveragePercent->clear();
    ui.coverageDays[0]->clear();
    ui.coverageDays[1]->clear();
    setTip(ui, caption);
}

} // namespace CoverageBar
