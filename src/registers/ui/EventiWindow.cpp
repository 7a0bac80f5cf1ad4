/*
 * Dialog for one patient's adverse events: a list of type and date, and a form with six type
 * options, a date, a description of at most 255 characters and an inactive flag. Choosing a list
 * row rereads that event by rowid and switches to editing, in which `m_editedRowid` is non-zero.
 * `submit` then updates that event; otherwise it inserts a new one, which in turn becomes the
 * edited event. After each write, `reload` rebuilds the list. A read error found before the window
 * is shown is kept and told once it appears, and the window placement is saved on close when
 * settings were given.
 */
#include "EventiWindow.h"

#include "Clock.h"
#include "FailureReport.h"
#include "PlacementSaver.h"
#include "Prompter.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

EventiWindow::EventiWindow(const QSqlDatabase &archive, const QString &patientId, Prompter &prompter,
                           const Clock &clock, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_patientId(patientId), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("frm_eventi"));
    setWindowTitle(QStringLiteral("Velk ") + QCoreApplication::applicationVersion() +
                   QStringLiteral(" Registrazione Eventi Avversi"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    options->addAction(QStringLiteral("segnala nuovo evento"), this, &EventiWindow::newEvent);
    options->addAction(QStringLiteral("esci"), this, &EventiWindow::reject);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    body->addWidget(m_list, 1);
    // The list emits -1 when it loses its current row; that is ignored so that the form keeps its
    // contents.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            selectRow(row);
    });

    auto *right = new QVBoxLayout;
    body->addLayout(right, 2);
    auto *frame = new QGroupBox(QStringLiteral("tipo evento"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *group = new QButtonGroup(this);
    // Button ids 0 to 5 follow the order of `AdverseEvents::types()`, which `selectRow` and
    // `collect` rely on to map between codes and options.
    for (int i = 0; i < 6; ++i) {
        m_types[i] = new QRadioButton(AdverseEvents::types()[i].caption, frame);
        m_types[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        group->addButton(m_types[i], i);
        frameLayout->addWidget(m_types[i]);
    }
    m_types[0]->setChecked(true);
    right->addWidget(frame);

    auto *dateRow = new QHBoxLayout;
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("Label1"));
    auto *calendar = new QPushButton(QStringLiteral("calendario"), this);
    calendar->setObjectName(QStringLiteral("Command3"));
    connect(calendar, &QPushButton::clicked, this, &EventiWindow::chooseDate);
    dateRow->addWidget(new QLabel(QStringLiteral("data:"), this));
    dateRow->addWidget(m_dateLabel, 1);
    dateRow->addWidget(calendar);
    right->addLayout(dateRow);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Text1"));
    // The signal blocker stops `setPlainText` from re-entering this handler, and the cursor goes
    // to the end because `setPlainText` leaves it at the start; pasting 300 characters keeps the
    // first 255.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // the description holds at most 255 characters
        const QString text = m_description->toPlainText();
        if (text.size() > 255) {
            const QSignalBlocker block(m_description);
            m_description->setPlainText(text.left(255));
            m_description->moveCursor(QTextCursor::End);
        }
    });
    right->addWidget(m_description, 1);
    m_inactive = new QCheckBox(QStringLiteral("marca come non attivo"), this);
    m_inactive->setObjectName(QStringLiteral("Check1"));
    right->addWidget(m_inactive);

    auto *buttons = new QHBoxLayout;
    m_submit = new QPushButton(QStringLiteral("segnala evento"), this);
    m_submit->setObjectName(QStringLiteral("Command1"));
    m_delete = new QPushButton(QStringLiteral("elimina"), this);
    m_delete->setObjectName(QStringLiteral("Command2"));
    auto *exit = new QPushButton(QStringLiteral("esci"), this);
    exit->setObjectName(QStringLiteral("Command4"));
    for (QPushButton *b : {m_submit, m_delete, exit}) {
        // Inside a `QDialog`, push buttons are auto-default, so Enter would press one; turning
        // that off keeps Enter from submitting or deleting.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_submit, &QPushButton::clicked, this, &EventiWindow::submit);
    connect(m_delete, &QPushButton::clicked, this, &EventiWindow::deleteCurrent);
    connect(exit, &QPushButton::clicked, this, &EventiWindow::reject);
    right->addLayout(buttons);

    // The list is read before the window is shown, so a read error here is only stored and is told
    // from `showEvent`.
    reload();
    setDate(m_clock.today());
    setEditing(false);
    resize(640, 400);
}

void EventiWindow::reload()
{
    // Blocking stops `clear` from emitting row changes that would call `selectRow` during the
    // rebuild.
    const QSignalBlocker block(m_list);
    m_list->clear();
    QString error;
    const QList<AdverseEvent> events = AdverseEvents::forPatient(m_archive, m_patientId, &error);
    if (!error.isEmpty()) {
        m_readError = error;
        // Once the window is visible, a later read error is told at once; events read before the
        // error are still listed.
        if (m_shown)
            showReadError();
    }
    for (const AdverseEvent &e : events) {
        auto *item = new QListWidgetItem(
            e.tipo_evento + QLatin1Char('\t') + e.data_evento.toString(QStringLiteral("dd/MM/yyyy")), m_list);
        // The rowid kept in `Qt::UserRole` is what `selectRow` and `selectRowid` look up.
        item->setData(Qt::UserRole, e.rowid);
    }
}

void EventiWindow::setDate(const QDate &date)
{
    m_date = date;
    m_dateLabel->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

void EventiWindow::setEditing(bool editing)
{
    // Leaving edit mode zeroes the rowid, so the next `submit` inserts instead of updating.
    if (!editing)
        m_editedRowid = 0;
    m_submit->setText(editing ? QStringLiteral("aggiorna") : QStringLiteral("segnala evento"));
    m_delete->setVisible(editing);
}

void EventiWindow::selectRow(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    // The event is reread from the archive rather than taken from the list text; if it is gone,
    // the form stays unchanged.
    const auto event = AdverseEvents::find(m_archive, m_list->item(row)->data(Qt::UserRole).toInt());
    if (!event)
        return;
    const int index = AdverseEvents::typeIndex(event->tipo_evento);
    if (index >= 0) {
        m_types[index]->setChecked(true);
    } else {
        // an unknown code selects no option
        for (QRadioButton *b : m_types) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    m_description->setPlainText(event->event_descr);
    setDate(event->data_evento);
    m_inactive->setChecked(event->status == QLatin1String("I"));
    m_editedRowid = event->rowid;
    setEditing(true);
}

AdverseEvent EventiWindow::collect() const
{
    AdverseEvent e;
    e.rowid = m_editedRowid;
    e.id_cliente = m_patientId;
    // If several buttons were checked, the last wins; if none is checked, `tipo_evento` stays
    // empty.
    for (int i = 0; i < 6; ++i)
        if (m_types[i]->isChecked()) {
            e.tipo_evento = AdverseEvents::types()[i].code;
            e.descr_breve = AdverseEvents::types()[i].description;
        }
    e.event_descr = AdverseEvents::description(m_description->toPlainText());
    e.data_evento = m_date;
    e.status = m_inactive->isChecked() ? QStringLiteral("I") : QStringLiteral("A");
    return e;
}

void EventiWindow::submit()
{
    const AdverseEvent e = collect();
    if (e.tipo_evento.isEmpty())
        return; // no type chosen: nothing to store
    const QString date = e.data_evento.toString(QStringLiteral("dd/MM/yyyy"));
    // Zero means that no event is being edited, so this is an insert.
    if (m_editedRowid == 0) {
        if (m_prompter.ask({QStringLiteral("inserire l'evento  ") + e.descr_breve +
                                QStringLiteral("\ndata: ") + date + QStringLiteral("\nnell'archivio?"),
                            QStringLiteral("confermare segnalazione"), PromptButtons::OkCancel,
                            PromptIcon::Question}) != PromptAnswer::Ok)
            return;
        QString error;
        const int rowid = AdverseEvents::insert(m_archive, e, &error);
        // `insert` returns 0 on failure; the form then keeps its contents for another try.
        if (rowid == 0) {
            reportWriteError(QStringLiteral("evento non registrato: errore dell'archivio"), error);
            return;
        }
        // The new event becomes the one being edited, so pressing again cannot store it twice.
        reload();
        // `selectRowid` blocks list signals, so the form keeps what was typed instead of being
        // reloaded from the archive.
        selectRowid(rowid);
        m_editedRowid = rowid;
        setEditing(true);
        return;
    }
    if (m_prompter.ask({QStringLiteral("Aggiornare evento - ") + e.descr_breve + QStringLiteral(" - ?"),
                        QStringLiteral("confermare segnalazione"), PromptButtons::OkCancel,
                        PromptIcon::Question}) != PromptAnswer::Ok)
        return;
    QString error;
    if (!AdverseEvents::update(m_archive, e, &error)) {
        // The form keeps what the doctor typed, to try again.
        reportWriteError(QStringLiteral("evento non aggiornato: errore dell'archivio"), error);
        return;
    }
    reload();
    selectRowid(e.rowid);
}

void EventiWindow::deleteCurrent()
{
    if (m_editedRowid == 0)
        return;
    if (m_prompter.ask({QStringLiteral("Sicuro di voler eliminare questo record?"),
                        QStringLiteral("Confermare rimozione"), PromptButtons::OkCancel,
                        PromptIcon::Question}) != PromptAnswer::Ok)
        return;
    QString error;
    if (!AdverseEvents::remove(m_archive, m_editedRowid, &error)) {
        reportWriteError(QStringLiteral("evento non eliminato: errore dell'archivio"), error);
        return;
    }
    // The deleted event is gone from the list, so the form returns to a new event of the first
    // type.
    reload();
    m_description->clear();
    m_types[0]->setChecked(true);
    setEditing(false);
}

void EventiWindow::newEvent()
{
    m_types[0]->setChecked(true);
    m_inactive->setChecked(false);
    m_description->clear();
    setDate(m_clock.today());
    // No current row either: the event shown before can be chosen again at once.
    {
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(-1);
    }
    // Clearing the current row leaves the selection untouched, so the highlight is removed
    // separately.
    m_list->clearSelection();
    setEditing(false);
}

void EventiWindow::selectRowid(int rowid)
{
    const QSignalBlocker block(m_list);
    // The loop does not stop at the first match, so with repeated rowids the last matching row
    // becomes current.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == rowid)
            m_list->setCurrentRow(row);
}

void EventiWindow::chooseDate()
{
    const QDate today = m_clock.today();
    const std::optional<QDate> chosen = m_prompter.chooseDate(today);
    if (!chosen)
        return;
    // A refused date falls back to today, not to the date shown before.
    if (!AdverseEvents::acceptableDate(*chosen, today)) {
        m_prompter.inform(AdverseEvents::refusedDateMessage());
        setDate(today);
        return;
    }
    setDate(*chosen);
}

void EventiWindow::reportWriteError(const QString &what, const QString &error)
{
    // The archive's reason is appended in parentheses only when it is non-empty; the title is left
    // empty.
    FailureReport::show(
        m_prompter, m_log, QStringLiteral("frm_eventi:salva"),
        {what + (error.isEmpty() ? QString() : QStringLiteral("\n(") + error + QLatin1Char(')')), QString(),
         PromptButtons::Ok, PromptIcon::Critical});
}

void EventiWindow::showReadError()
{
    // An empty register that is really a read error must not pass for "no events".
    const QString text =
        QStringLiteral("Errore di lettura dell'archivio: non è stato possibile leggere gli eventi "
                       "avversi del paziente; l'elenco è vuoto per questo.\n(") +
        m_readError + QLatin1Char(')');
    // The error is cleared before it is told, so a later `showEvent` does not repeat it.
    m_readError.clear();
    FailureReport::show(
        m_prompter, m_log, QStringLiteral("frm_eventi:carica"),
        {text, QStringLiteral("Errore di lettura dell'archivio"), PromptButtons::Ok, PromptIcon::Critical});
}

void EventiWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_shown = true;
    if (!m_readError.isEmpty())
        QMetaObject::invokeMethod(this, &EventiWindow::showReadError, Qt::QueuedConnection);
}

void EventiWindow::done(int result)
{
    // `accept` and `reject` both end in `done`, so the placement is saved on every way out.
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
