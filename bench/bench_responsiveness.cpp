// 12. The watchdog: the real windows, offscreen, on a large archive, driven as a doctor
// would, with a timer on the window's thread that ticks every 10 ms. How late a tick comes
// is how long the window could not repaint or answer. Prints, for each step, its time and
// the longest stall, and ends with "worst stall: N ms".
//
//   bench_responsiveness --home DIR [--archive postgresql://...] [--skip KEY,KEY] [--smoke]
//
// The folder is one made by `velk-cli generate` (it is changed: readings are saved, a
// patient with 400 readings is added, the archive is compacted and synchronised). With
// --archive (or $VELK_BENCH_PG_ARCHIVE) the folder's settings point the program at that
// PostgreSQL archive for the run; the local file of the folder stays the one compacted
// and synchronised.

#include "AccessDialogs.h"
#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "CalcDialogs.h"
#include "CalculationRunner.h"
#include "CalculationWorkflow.h"
#include "CuePlayer.h"
#include "Database.h"
#include "FrmParmaWindow.h"
#include "FrmStatWindow.h"
#include "FrmSyncWindow.h"
#include "MainWindow.h"
#include "Paths.h"
#include "ReportWorkflow.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "Settings.h"
#include "StartUp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

/// A tick every 10 ms on the window's thread; a stall is how much later than due a tick
/// came, or how long the thread has gone without one so far.
class Watchdog {
public:
    Watchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        // VELK_BENCH_TRACE=MS prints every tick later than MS, with the time it came.
        const int trace = qEnvironmentVariableIntValue("VELK_BENCH_TRACE");
        QObject::connect(&m_timer, &QTimer::timeout, [this, trace] {
            const qint64 now = m_clock.elapsed();
            if (trace > 0 && now - m_last - 10 > trace)
                std::fprintf(stderr, "tick %lld ms late at %lld ms of the step\n",
                             static_cast<long long>(now - m_last - 10),
                             static_cast<long long>(now - m_begin));
            m_worst = std::max(m_worst, now - m_last - 10);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_last = m_begin = m_clock.elapsed();
        m_worst = 0;
    }
    qint64 stall() const { return std::max<qint64>(0, std::max(m_worst, m_clock.elapsed() - m_last - 10)); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_begin = 0;
    qint64 m_worst = 0;
};

/// One step of the doctor's session: its time and its longest stall.
class Steps {
public:
    explicit Steps(QStringList skipped) : m_skipped(std::move(skipped)) {}
    bool wanted(const char *key) const { return !m_skipped.contains(QString::fromLatin1(key)); }
    void begin(const char *key, const QString &name)
    {
        m_key = QString::fromLatin1(key);
        m_name = name;
        m_watchdog.reset();
        m_clock.start();
    }
    void end()
    {
        const qint64 ms = m_clock.elapsed();
        const qint64 stall = m_watchdog.stall();
        m_worst = std::max(m_worst, stall);
        std::printf("%-17s %-52s %9lld ms   longest stall %6lld ms\n", qPrintable(m_key), qPrintable(m_name),
                    static_cast<long long>(ms), static_cast<long long>(stall));
        std::fflush(stdout);
    }
    /// The window's thread answers meanwhile: nothing of a previous step spills into the next.
    static void settle() { QTest::qWait(150); }
    qint64 worst() const { return m_worst; }
    void fail(const QString &what)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(m_key), qPrintable(what));
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    Watchdog m_watchdog;
    QElapsedTimer m_clock;
    QStringList m_skipped;
    QString m_key;
    QString m_name;
    qint64 m_worst = 0;
    bool m_failed = false;
};

/// A first start of a folder without users names the doctor without asking.
struct BenchAccessDialogs : PrompterAccessDialogs {
    using PrompterAccessDialogs::PrompterAccessDialogs;
    std::optional<QStringList> askUserNames() override
    {
        return QStringList{QStringLiteral("Dott. Prova"), QString(), QString()};
    }
};

struct SilentCues : CuePlayer {
    void play(int) override {}
    void setEnabled(bool) override {}
};

/// Moves the focus to `w` as the window system does when a window opens or another
/// closes; offscreen it has to be asked for.
void focusOn(QWidget *w)
{
    w->activateWindow();
    (void)QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }, 2000);
}

/// Triggers `action` of `main`, which opens a modal window of type W; `inside` runs with
/// the window once it is on screen and has the focus, then the window is closed and the
/// focus goes back to `main` (whose Activation then runs, as on the desktop). False when
/// no such window came.
template <typename W> bool inModal(QWidget &main, QAction *action, const std::function<void(W &)> &inside)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (seen || !window || !window->isVisible())
            return;
        seen = true;
        poll.stop();
        focusOn(window);
        inside(*window);
        window->reject();
    });
    poll.start();
    action->trigger();
    poll.stop();
    focusOn(&main);
    return seen;
}

template <typename W> bool waitIdle(const W &window)
{
    return QTest::qWaitFor([&window] { return !window.busy(); }, 30 * 60 * 1000);
}

/// Scrolls a grid to its middle and to its end, as a doctor looking through it.
void scrollThrough(QAbstractItemView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    for (const int position : {bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(position);
        QTest::qWait(30);
    }
}

void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    for (const QChar c : text) {
        QTest::keyClicks(box, QString(c));
        QTest::qWait(60); // a doctor types about fifteen letters a second
    }
}

// A second archive for the synchronisation: a copy of the folder's own file, where 1,000
// patients have a later control and 2,000 a reading of a day the local file lacks.
bool makePartner(const QString &local, const QString &partner, QString *error)
{
    if (!ArchiveBackup::copySqlite(local, partner, error))
        return false;
    auto db = Database::openSqlite(partner, true, error);
    if (!db)
        return false;
    const QString day =
        QDate(2026, 3, 3).addDays(int(QDateTime::currentSecsSinceEpoch() % 300)).toString(Qt::ISODate);
    return db->exec(
               QStringLiteral("UPDATE clienti SET last_check = date(last_check, '+1 day'), telefono = '0600' "
                              "WHERE rowid % 50 = 0 AND last_check IS NOT NULL"),
               {}, error) &&
           db->exec(QStringLiteral(
                        "INSERT INTO rilievi (id, data, valore, dose_pre, dose_new, next_check, intervallo, "
                        "res_log_1, res_num_1) SELECT id, ?, 2.5, 30, 30, ?, 28, 0, 0 FROM clienti "
                        "WHERE rowid % 25 = 0"),
                    {day, day}, error);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELK_NO_AUDIO", "1");
    // The report's page view cannot start its sandbox as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    BenchOptions options;
    options.home = qEnvironmentVariable("VELK_BENCH_HOME");
    QString pgArchive = qEnvironmentVariable("VELK_BENCH_PG_ARCHIVE");
    QStringList skipped;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--smoke"))
            options.smoke = true;
        else if (a == QLatin1String("--home") && i + 1 < args.size())
            options.home = args.at(++i);
        else if (a == QLatin1String("--archive") && i + 1 < args.size())
            pgArchive = args.at(++i);
        else if (a == QLatin1String("--skip") && i + 1 < args.size())
            skipped = args.at(++i).split(QLatin1Char(','));
        else {
            std::fprintf(stderr, "opzione sconosciuta: %s\n", qPrintable(a));
            return 2;
        }
    }
    if (options.smoke) {
        options.home.clear();
        pgArchive.clear();
    }
    setBenchOptions(options);
    QString error;
    const QString home = BenchData::home(&error);
    if (home.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // The patient with 400 readings, and the partner of the synchronisation: made before
    // the clock starts.
    const QString local = Paths::archiveFile(home);
    QString longId;
    QStringList ids; // five patients with readings, spread over the archive
    {
        auto archive = ArchiveDb::open(pgArchive.isEmpty() ? local : pgArchive, &error);
        if (archive)
            longId = BenchData::patientWithReadings(*archive, 400, &error);
        QSqlQuery q(archive ? archive->db() : QSqlDatabase());
        q.prepare(QStringLiteral(
            "SELECT id FROM clienti WHERE last_check IS NOT NULL AND status <> ? ORDER BY id"));
        q.addBindValue(false);
        q.exec();
        QStringList all;
        while (q.next())
            all << q.value(0).toString();
        for (int k = 1; k <= 5 && !all.isEmpty(); ++k)
            ids << all.at(int(all.size() * k / 6));
        if (longId.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    // A folder whose archive is on the server may have no local file yet: the one the
    // compaction and the synchronisation work on.
    if (!QFile::exists(local) && !ArchiveDb::create(local, &error)) {
        std::fprintf(stderr, "archivio locale: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir scratch;
    const QString partner = scratch.filePath(QStringLiteral("altro.db"));
    if (!makePartner(local, partner, &error)) {
        std::fprintf(stderr, "archivio per la sincronizzazione: %s\n", qPrintable(error));
        return 1;
    }
    {
        Settings settings(QDir(home).filePath(QStringLiteral("Velk.ini")));
        settings.setValue(QStringLiteral("start"), QStringLiteral("nopass"), QStringLiteral("-1"));
        settings.setValue(QStringLiteral("start"), QStringLiteral("arc_remote"),
                          pgArchive.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        settings.setValue(QStringLiteral("start"), QStringLiteral("arc_remote_path"), pgArchive);
    }
    std::printf("archivio: %s\n\n", qPrintable(pgArchive.isEmpty() ? local : pgArchive));

    Steps steps(skipped);
    ScriptedPrompter prompter;
    // Anything nobody scripted is answered "Annulla": nothing is done on a guess.
    prompter.setDefaultAnswer(PromptAnswer::Cancel);
    SilentCues cues;
    AcceptingDialogs dialogs;

    // Start-up: the program's own sequence, then the main window listing the active
    // patients. Before the window is on screen nothing can stall; from then on, the time
    // until it answers is its stall.
    QElapsedTimer startClock;
    startClock.start();
    auto session = std::make_unique<Session>(
        home, std::make_unique<Settings>(QDir(home).filePath(QStringLiteral("Velk.ini"))),
        std::make_unique<FixedClock>(QDate(2026, 3, 2)));
    BenchAccessDialogs access(prompter);
    StartUp startUp(*session, prompter);
    startUp.setAccessDialogs(&access);
    if (startUp.run({}) != StartUp::Outcome::Ready || !session->archive()) {
        std::fprintf(stderr, "avvio non riuscito: %s\n", qPrintable(prompter.texts().join(QLatin1Char('|'))));
        return 1;
    }
    MainWindow window(*session, prompter, cues);
    window.calculation().runner().useDialogs(dialogs.all());
    window.applyStartUp();
    window.show();
    focusOn(&window);
    steps.begin("avvio", QStringLiteral("avvio fino alla finestra con l'elenco dei pazienti"));
    window.activate();
    // What the window does once on screen (its report page starting) belongs to the start.
    QTest::qWait(500);
    const qint64 startUpTime = startClock.elapsed();
    steps.end();
    std::printf("%-17s %-52s %9lld ms\n", "", "(dall'avvio del programma, mezzo secondo di attesa compreso)",
                static_cast<long long>(startUpTime));

    if (steps.wanted("ricerca")) {
        Steps::settle();
        steps.begin("ricerca", QStringLiteral("ricerca mentre si scrive: ogni prefisso di \"MARINI\""));
        type(window.findChild<QLineEdit *>(QStringLiteral("Text4")), QStringLiteral("MARINI"));
        window.findChild<QLineEdit *>(QStringLiteral("Text4"))->clear();
        QTest::qWait(30);
        steps.end();
    }
    if (steps.wanted("caricamento")) {
        Steps::settle();
        steps.begin("caricamento", QStringLiteral("caricamento di cinque pazienti"));
        for (const QString &id : ids) {
            if (!window.loadPatient(id))
                steps.fail(QStringLiteral("paziente non caricato: ") + id);
            QTest::qWait(30);
        }
        steps.end();
    }
    if (steps.wanted("calcolo") && !ids.isEmpty()) {
        Steps::settle();
        steps.begin("calcolo", QStringLiteral("calcolo con i suoi passi (risposte del medico simulate)"));
        window.loadPatient(ids.first());
        type(window.findChild<QLineEdit *>(QStringLiteral("Text1_2")), QStringLiteral("2,6"));
        window.action(QStringLiteral("genera_prospetto"))->trigger();
        QTest::qWait(30);
        if (!window.report().composed())
            steps.fail(QStringLiteral("referto non composto: ") + prompter.texts().join(QLatin1Char('|')));
        steps.end();

        Steps::settle();
        steps.begin("salvataggio", QStringLiteral("salvataggio del rilievo"));
        prompter.answer(PromptAnswer::Yes); // "Premere [SI] per salvare"
        window.action(QStringLiteral("nuovo_calcolo"))->trigger();
        QTest::qWait(30);
        steps.end();
    }
    if (steps.wanted("rilievi")) {
        window.loadPatient(longId);
        Steps::settle();
        steps.begin("rilievi", QStringLiteral("rilievi di un paziente con 400 rilievi"));
        if (!inModal<QDialog>(window, window.action(QStringLiteral("mostra_rilievi")), [](QDialog &rilievi) {
                QTest::qWait(50);
                if (auto *grid = rilievi.findChild<QAbstractItemView *>())
                    scrollThrough(grid);
            }))
            steps.fail(QStringLiteral("finestra dei rilievi non aperta"));
        QTest::qWait(30);
        steps.end();
        window.action(QStringLiteral("nuovo_calcolo"))->trigger();
    }
    if (steps.wanted("statistiche")) {
        Steps::settle();
        steps.begin("statistiche", QStringLiteral("statistiche del 2025"));
        if (!inModal<FrmStatWindow>(
                window, window.action(QStringLiteral("statistiche")), [&steps](FrmStatWindow &stat) {
                    stat.findChild<QDateEdit *>(QStringLiteral("dT1"))->setDate(QDate(2025, 1, 1));
                    stat.findChild<QDateEdit *>(QStringLiteral("dT2"))->setDate(QDate(2025, 12, 31));
                    stat.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
                    if (!waitIdle(stat) || stat.rows().isEmpty())
                        steps.fail(QStringLiteral("statistiche vuote"));
                    scrollThrough(stat.findChild<QTableView *>(QStringLiteral("g1")));
                }))
            steps.fail(QStringLiteral("finestra non aperta"));
        QTest::qWait(30);
        steps.end();
    }
    if (steps.wanted("report")) {
        Steps::settle();
        steps.begin("report-apertura", QStringLiteral("report del centro del 2025: apertura e scorrimento"));
        QString report;
        if (!inModal<FrmParmaWindow>(
                window, window.action(QStringLiteral("report_fcsa")), [&](FrmParmaWindow &parma) {
                    parma.setFileOpener([](const QString &) {});
                    if (!waitIdle(parma))
                        steps.fail(QStringLiteral("elenchi non letti"));
                    scrollThrough(parma.findChild<QTableView *>(QStringLiteral("dG2")));
                    scrollThrough(parma.findChild<QTableView *>(QStringLiteral("dG1")));
                    steps.end();

                    Steps::settle();
                    steps.begin("report-crea", QStringLiteral("report del centro del 2025: \"Crea Report\""));
                    parma.findChild<QLineEdit *>(QStringLiteral("Text3"))
                        ->setText(QStringLiteral("Ambulatorio"));
                    parma.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("123"));
                    prompter.answer(PromptAnswer::Yes); // the period
                    parma.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
                    if (!waitIdle(parma) || parma.lastReport().isEmpty())
                        steps.fail(QStringLiteral("report non scritto: ") + prompter.texts().last());
                    report = parma.lastReport();
                }))
            steps.fail(QStringLiteral("finestra non aperta"));
        QTest::qWait(30);
        steps.end();
        QFile::remove(report);
    }
    const auto simpleWindow = [&](const char *key, const QString &name, const char *action,
                                  const std::function<void(QDialog &)> &inside) {
        if (!steps.wanted(key))
            return;
        Steps::settle();
        steps.begin(key, name);
        if (!inModal<QDialog>(window, window.action(QString::fromLatin1(action)), inside))
            steps.fail(QStringLiteral("finestra non aperta"));
        QTest::qWait(30);
        steps.end();
    };
    // Each of these windows says whether it is busy through its "interrompi" strip.
    const auto waitStrip = [&steps](QDialog &w) {
        if (!QTest::qWaitFor(
                [&w] {
                    auto *run = w.findChild<QPushButton *>(QStringLiteral("Command4"));
                    auto *again = w.findChild<QPushButton *>(QStringLiteral("aggiorna"));
                    auto *exportButton = w.findChild<QPushButton *>(QStringLiteral("Command2"));
                    QPushButton *b = run ? run : (again ? again : exportButton);
                    return b && b->isEnabled();
                },
                30 * 60 * 1000))
            steps.fail(QStringLiteral("lavoro non concluso"));
    };
    simpleWindow("richiami", QStringLiteral("pazienti da richiamare"), "pazienti_da_richiamare",
                 [&](QDialog &w) {
                     waitStrip(w);
                     scrollThrough(w.findChild<QTableView *>(QStringLiteral("g1")));
                 });
    simpleWindow("modifiche", QStringLiteral("modifiche alla dose proposta, ultimo anno"), "modifiche_dose",
                 [&](QDialog &w) {
                     w.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
                     QTest::qWait(20);
                     waitStrip(w);
                     scrollThrough(w.findChild<QTableView *>(QStringLiteral("g1")));
                 });
    simpleWindow("referti", QStringLiteral("registro dei referti di oggi"), "rapporto_giornaliero",
                 [&](QDialog &w) { waitStrip(w); });

    if (steps.wanted("backup")) {
        Steps::settle();
        steps.begin("backup", QStringLiteral("backup dell'archivio"));
        const QString copy =
            scratch.filePath(pgArchive.isEmpty() ? QStringLiteral("copia.db") : QStringLiteral("copia.dump"));
        prompter.reply(copy);
        window.action(QStringLiteral("backup_archivio"))->trigger();
        QTest::qWait(30);
        if (!QFile::exists(copy))
            steps.fail(QStringLiteral("copia non scritta: ") + prompter.texts().last());
        steps.end();
        QFile::remove(copy);
    }
    if (steps.wanted("compattazione")) {
        Steps::settle();
        steps.begin("compattazione", QStringLiteral("compattazione dell'archivio locale"));
        prompter.answer(PromptAnswer::Yes);
        window.action(QStringLiteral("compatta_database"))->trigger();
        QTest::qWait(30);
        if (prompter.texts().last() != QLatin1String("operazione completata"))
            steps.fail(prompter.texts().last());
        steps.end();
    }
    if (steps.wanted("sincronizzazione")) {
        Steps::settle();
        steps.begin("sincronizzazione", QStringLiteral("sincronizzazione con un secondo archivio"));
        if (!inModal<FrmSyncWindow>(
                window, window.action(QStringLiteral("sincronizza")), [&](FrmSyncWindow &sync) {
                    prompter.reply(partner);
                    sync.seleziona();
                    sync.aggiorna();
                    if (!waitIdle(sync) || sync.outcomeText().isEmpty() ||
                        sync.outcomeText().startsWith(QStringLiteral("sincronizzazione non eseguita")))
                        steps.fail(QStringLiteral("sincronizzazione non eseguita: ") + sync.outcomeText());
                }))
            steps.fail(QStringLiteral("finestra non aperta"));
        QTest::qWait(30);
        steps.end();
    }

    std::printf("\nworst stall: %lld ms\n", static_cast<long long>(steps.worst()));
    std::fflush(stdout);
    window.close();
    return steps.failed() ? 1 : 0;
}
