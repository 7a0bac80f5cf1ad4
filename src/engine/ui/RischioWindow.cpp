#include "RischioWindow.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int TwipsPerPixel = 15;

} // namespace

RischioWindow::RischioWindow(const QString &explanation, const CalcWindowServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("rischio"));
    setWindowTitle(QStringLiteral(" 8.3 - Condizione di  rischio emorragico"));

    auto *outer = new QVBoxLayout(this);
    auto *text = new QLabel(explanation, this);
    text->setObjectName(QStringLiteral("SkinLabel1"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setMinimumSize(9855 / TwipsPerPixel, 2535 / TwipsPerPixel);
    text->setFrameShape(QFrame::StyledPanel);
    text->setMargin(6);
    outer->addWidget(text, 1);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *row = new QHBoxLayout(frame);
    auto *group = new QButtonGroup(this);
    const char *const captions[] = {"basso rischio di sanguinamento", "alto rischio",
                                    "fenomeni emorragici  in atto"};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        m_options[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        QFont f = m_options[i]->font();
        f.setBold(true);
        m_options[i]->setFont(f);
        group->addButton(m_options[i], i);
        row->addWidget(m_options[i]);
    }
    m_options[0]->setChecked(true);
    outer->addWidget(frame);

    auto *proceed = new QPushButton(QStringLiteral("Procedi"), this);
    proceed->setObjectName(QStringLiteral("Command1"));
    proceed->setDefault(true);
    connect(proceed, &QPushButton::clicked, this, &RischioWindow::accept);
    outer->addWidget(proceed, 0, Qt::AlignHCenter);

    resize(10188 / TwipsPerPixel, 4392 / TwipsPerPixel);
}

BleedingRisk RischioWindow::choice() const
{
    if (m_options[2]->isChecked())
        return BleedingRisk::Bleeding;
    if (m_options[1]->isChecked())
        return BleedingRisk::High;
    return BleedingRisk::Low;
}

void RischioWindow::done(int result)
{
    m_services.savePlacement(*this);
    QDialog::done(result);
}
