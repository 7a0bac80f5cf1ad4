// The patient window's side of the Millewin link: the link it stores, the Millewin
// mark, the problem grid and the commands' state.
#include "ArcnewWindow.h"

#include "Prompter.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

void ArcnewWindow::buildProblemGrid(QGridLayout *layout, int row)
{
    m_problemGrid = new QTableWidget(this);
    m_problemGrid->setObjectName(QStringLiteral("grid1"));
    m_problemGrid->setColumnCount(5);
    m_problemGrid->setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("definizione"),
                                              QStringLiteral("avvio"), QStringLiteral("aggiornato"),
                                              QString()});
    m_problemGrid->setColumnHidden(4, true);
    m_problemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_problemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_problemGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_problemGrid->verticalHeader()->hide();
    m_problemGrid->horizontalHeader()->setStretchLastSection(false);
    m_problemGrid->setMaximumHeight(110);
    m_problemGrid->hide();
    layout->addWidget(m_problemGrid, row, 0, 1, 4);
    connect(m_problemGrid, &QTableWidget::cellClicked, this, [this](int r, int) { chooseProblem(r); });
}

QAction *ArcnewWindow::millewinCommand(const QString &name) const
{
    return findChild<QAction *>(name);
}

void ArcnewWindow::setMillewinAvailable(bool connected, bool loggedIn)
{
    m_mwConnected = connected;
    m_mwLoggedIn = loggedIn;
    updateMillewinCommands();
}

void ArcnewWindow::updateMillewinCommands()
{
    // A linked patient can always lose his link (no connection needed); linking and
    // importing need the connection, and a linked patient is not linked again.
    QAction *import = millewinCommand(QStringLiteral("millewin"));
    QAction *link = millewinCommand(QStringLiteral("collega_paziente_mw"));
    QAction *unlink = millewinCommand(QStringLiteral("rimuovi_collegamento_mw"));
    import->setEnabled(m_mwConnected);
    m_importMenu->setEnabled(m_mwConnected);
    link->setEnabled(m_mwConnected && !m_link.milleImport);
    unlink->setEnabled(m_link.milleImport);
    m_linkMenu->setEnabled(link->isEnabled() || unlink->isEnabled());
}

void ArcnewWindow::setMillewinLink(const ArcnewLink &link)
{
    m_link = link;
    m_millewinMark->setVisible(link.milleImport);
    updateMillewinCommands();
}

void ArcnewWindow::removeMillewinLink()
{
    m_link.milleImport = false;
    m_millewinMark->hide();
    updateMillewinCommands();
}

bool ArcnewWindow::millewinMarkShown() const
{
    return !m_millewinMark->isHidden();
}

void ArcnewWindow::fillPerson(const ArcnewPerson &p)
{
    auto set = [](QLineEdit *box, const QString &text) {
        if (!text.isNull())
            box->setText(text);
    };
    set(m_text1[0], p.surname);
    set(m_text1[1], p.name);
    if (!p.sex.isNull())
        m_sex[p.sex == QLatin1String("M") ? 0 : 1]->setChecked(true);
    set(m_text1[2], p.birth);
    set(m_text1[3], p.address);
    set(m_text1[4], p.email);
    if (!p.postCode.isEmpty() || (p.emptyPostCodeToo && !p.postCode.isNull()))
        m_text1[5]->setText(p.postCode);
    set(m_text1[6], p.town);
    set(m_text1[7], p.province);
    set(m_text1[8], p.telephone);
    set(m_text1[10], p.taxCode);
    if (!p.indication.isEmpty())
        m_indication->setEditText(p.indication);
    if (p.activate)
        m_status[0]->setChecked(true);
}

void ArcnewWindow::setProblems(const QList<ArcnewProblem> &problems)
{
    m_problems = problems;
    m_problemGrid->setRowCount(int(problems.size()));
    for (int i = 0; i < problems.size(); ++i) {
        const ArcnewProblem &p = problems.at(i);
        const QStringList cells{QString::number(i + 1), p.definizione, p.aperto, p.aggiornato, p.pbCode};
        for (int c = 0; c < cells.size(); ++c)
            m_problemGrid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    m_problemGrid->resizeColumnsToContents();
    m_problemGrid->setVisible(!problems.isEmpty());
}

void ArcnewWindow::chooseProblem(int row)
{
    if (row < 0 || row >= m_problems.size())
        return;
    m_problemGrid->selectRow(row);
    m_indication->setEditText(m_problems.at(row).definizione);
    m_link.problemCode = m_problems.at(row).pbCode;
}

void ArcnewWindow::warnProblemLink(int index)
{
    if (!m_mwLoggedIn || index < 0 || m_shownIndication.isEmpty() || m_problems.isEmpty() ||
        m_indication->itemText(index) == m_shownIndication)
        return;
    m_prompter.inform(
        QStringLiteral(
            "Se la patologia è selezionata da questa casella si perderà il collegamento con Millewin.") +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("Per mantenere tale link occorre scegliere il problema dalla griglia a destra.") +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("Per utilizzare solo i dati relativi al range e riconnettersi al problema basta") +
            QStringLiteral(
                " un click sulla griglia elenco problemi, in corrispondenza della riga relativa al "
                "problema selezionato."),
        QStringLiteral("Attenzione"), PromptIcon::Critical);
    m_link.problemCode.clear();
}
