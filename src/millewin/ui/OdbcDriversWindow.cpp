#include "OdbcDriversWindow.h"

#include "OdbcInventory.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget *listOf(const QList<OdbcInventory::Entry> &entries, const QString &first, const QString &second,
                    const QString &name, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({first, second});
    for (const OdbcInventory::Entry &e : entries)
        tree->addTopLevelItem(new QTreeWidgetItem({e.name, e.description}));
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return tree;
}

} // namespace

OdbcDriversWindow::OdbcDriversWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_odbc"));
    setWindowTitle(QStringLiteral("drivers ODBC installati"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Origini dati (DSN)"), this));
    layout->addWidget(listOf(OdbcInventory::dataSources(), QStringLiteral("nome"), QStringLiteral("driver"),
                             QStringLiteral("List1"), this));
    layout->addWidget(new QLabel(QStringLiteral("Driver"), this));
    layout->addWidget(listOf(OdbcInventory::drivers(), QStringLiteral("nome"), QStringLiteral("attributi"),
                             QStringLiteral("List2"), this));
    auto *hint =
        new QLabel(QStringLiteral("Le origini dati si configurano nei file odbc.ini (dell'utente o di "
                                  "sistema) o con gli strumenti di unixODBC (odbcinst)."),
                   this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}
