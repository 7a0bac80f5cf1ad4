#include "ModelWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "ModelEditor.h"
#include "Paths.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "ServiceSnapshot.h"
#include "VirtualClinicWindow.h"
#include "WindowActions.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>

namespace {

const QSize kDesignedSize(760, 420);

} // namespace

ModelWindow::ModelWindow(ModelEditor &editor, const QString &userName, QChar decimalSeparator,
                         QWidget *parent)
    : QDialog(parent), m_editor(editor), m_separator(decimalSeparator)
{
    setObjectName(QStringLiteral("model"));
    setWindowTitle(QStringLiteral(" - MODEL SETUP"));
    auto *outer = new QVBoxLayout(this);
    buildMenus();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(m_tabs, 1);
    for (int c = 1; c <= 7; ++c) {
        const ModelCurveScale &s = ModelEditor::scale(c);
        auto *page = new QWidget(m_tabs);
        auto *grid = new QGridLayout(page);
        auto *explanation = new QLabel(QString::fromUtf8(s.explanation), page);
        explanation->setObjectName(QStringLiteral("Label%1_caption").arg(c));
        explanation->setWordWrap(true);
        explanation->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(explanation, 0, 0, 1, 6);
        for (int i = 0; i < 6; ++i) {
            const int row = 1 + i * 2;
            grid->addWidget(new QLabel(QStringLiteral("x%1").arg(i + 1), page), row, 0);
            auto *x = new QScrollBar(Qt::Horizontal, page);
            x->setObjectName(QStringLiteral("HScroll%1_%2").arg(c).arg(i));
            x->setRange(s.xMinimum, s.xMaximum);
            x->setPageStep(c == 1 ? 10 : qMax(1, (s.xMaximum - s.xMinimum) / 10));
            x->setMinimumWidth(220);
            grid->addWidget(x, row, 1);
            m_xLabel[c - 1][i] = new QLabel(page);
            m_xLabel[c - 1][i]->setObjectName(QStringLiteral("LabelX%1_%2").arg(c).arg(i));
            m_xLabel[c - 1][i]->setMinimumWidth(60);
            grid->addWidget(m_xLabel[c - 1][i], row, 2);
            grid->addWidget(new QLabel(QStringLiteral("y%1").arg(i + 1), page), row, 3);
            auto *y = new QSlider(Qt::Horizontal, page);
            y->setObjectName(QStringLiteral("Slider%1_%2").arg(c).arg(i));
            y->setRange(s.yMinimum, s.yMaximum);
            y->setPageStep(qMax(1, (s.yMaximum - s.yMinimum) / 20));
            y->setMinimumWidth(220);
            grid->addWidget(y, row, 4);
            m_yLabel[c - 1][i] = new QLabel(page);
            m_yLabel[c - 1][i]->setObjectName(QStringLiteral("LabelY%1_%2").arg(c).arg(i));
            m_yLabel[c - 1][i]->setMinimumWidth(60);
            grid->addWidget(m_yLabel[c - 1][i], row, 5);
            m_x[c - 1][i] = x;
            m_y[c - 1][i] = y;
            // Keyboard and mouse move the controls the same way: every new position
            // goes through the order rules, and the control shows where it ended.
            connect(x, &QScrollBar::valueChanged, this, [this, c, i](int v) {
                if (m_filling)
                    return;
                const int kept = m_editor.moveX(c, i, v);
                showX(c, i);
                if (kept != v) {
                    const QSignalBlocker block(m_x[c - 1][i]);
                    m_x[c - 1][i]->setValue(kept);
                }
            });
            connect(y, &QSlider::valueChanged, this, [this, c, i](int v) {
                if (m_filling)
                    return;
                const int kept = m_editor.moveY(c, i, v);
                showY(c, i);
                if (kept != v) {
                    const QSignalBlocker block(m_y[c - 1][i]);
                    m_y[c - 1][i]->setValue(kept);
                }
            });
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(13, 1);
        m_tabs->addTab(page, QString::fromUtf8(s.caption));
    }

    auto *bottom = new QHBoxLayout;
    auto *defaults = new QPushButton(QStringLiteral("ristabilisci default"), this);
    defaults->setObjectName(QStringLiteral("Command1"));
    defaults->setAutoDefault(false);
    bottom->addWidget(defaults);
    auto *virtualPatients = new QPushButton(QStringLiteral("prova su pazienti virtuali"), this);
    virtualPatients->setObjectName(QStringLiteral("Command2"));
    virtualPatients->setAutoDefault(false);
    virtualPatients->setToolTip(
        QStringLiteral("confronta il modello modificato con quello salvato su pazienti virtuali, prima di salvarlo"));
    bottom->addWidget(virtualPatients);
    connect(virtualPatients, &QPushButton::clicked, this, &ModelWindow::tryOnVirtualPatients);
    bottom->addStretch(1);
    auto *user = new QLabel(userName, this);
    user->setObjectName(QStringLiteral("StatusBar1"));
    bottom->addWidget(user);
    outer->addLayout(bottom);
    connect(defaults, &QPushButton::clicked, this, [this] {
        if (m_editor.restoreDefaults())
            fillControls();
    });

    fillControls();
    resize(kDesignedSize);
}

void ModelWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *operations = bar->addMenu(QStringLiteral("&Operazioni"));
    connect(addWindowAction(this, operations, QStringLiteral("salva"), QStringLiteral("salva"), Qt::Key_F2),
            &QAction::triggered, this, [this] { m_editor.salva(); });
    connect(addWindowAction(this, operations, QStringLiteral("load"), QStringLiteral("load"), Qt::Key_F4),
            &QAction::triggered, this, [this] {
                if (m_editor.load())
                    fillControls();
            });
    connect(addWindowAction(this, operations, QStringLiteral("ripristina_precedenti"),
                            QStringLiteral("ripristina precedenti")),
            &QAction::triggered, this, [this] {
                if (m_editor.restoreDefaults())
                    fillControls();
            });
    connect(addWindowAction(this, operations, QStringLiteral("exit"), QStringLiteral("exit"), Qt::Key_F12),
            &QAction::triggered, this, &ModelWindow::reject);
    QMenu *view = bar->addMenu(QStringLiteral("View"));
    connect(addWindowAction(this, view, QStringLiteral("ripristina_dimensioni"),
                            QStringLiteral("ripristina dimensioni form")),
            &QAction::triggered, this, [this] {
                showNormal();
                resize(kDesignedSize);
            });
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    connect(
        addWindowAction(this, help, QStringLiteral("istruzioni"), QStringLiteral("istruzioni"), Qt::Key_F1),
        &QAction::triggered, this,
        [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::ModelEditor)); });
}

void ModelWindow::fillControls()
{
    m_filling = true;
    for (int c = 1; c <= 7; ++c)
        for (int i = 0; i < 6; ++i) {
            m_x[c - 1][i]->setValue(m_editor.xPosition(c, i));
            m_y[c - 1][i]->setValue(m_editor.yPosition(c, i));
            showX(c, i);
            showY(c, i);
        }
    m_filling = false;
    m_tabs->setCurrentIndex(0);
}

void ModelWindow::showX(int curve, int point)
{
    m_xLabel[curve - 1][point]->setText(ModelEditor::label(m_editor.x(curve, point), m_separator));
}

void ModelWindow::showY(int curve, int point)
{
    m_yLabel[curve - 1][point]->setText(ModelEditor::label(m_editor.y(curve, point), m_separator));
}

void ModelWindow::tryOnVirtualPatients()
{
    QString error;
    std::shared_ptr<ServiceSnapshot> saved = m_service ? ServiceSnapshot::read(*m_service, &error) : nullptr;
    if (!saved) {
        m_editor.prompter().inform(QStringLiteral("La prova su pazienti virtuali non è possibile: ") +
                                       (m_service ? error : QStringLiteral("banca dati di servizio non aperta")),
                                   QStringLiteral("Attenzione"), PromptIcon::Warning);
        return;
    }
    // The same practice, tables and configuration; only the curves differ.
    auto edited = std::make_shared<ServiceSnapshot>(*saved);
    edited->model = m_editor.edited();
    auto *window = new VirtualClinicWindow(saved, edited, m_virtualPatients, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void ModelWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_editor.clearChanged();
}

void ModelWindow::reject()
{
    if (m_editor.exit())
        QDialog::reject();
}

void ModelWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
