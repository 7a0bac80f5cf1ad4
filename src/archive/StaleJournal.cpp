#include "StaleJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr char kJournalMagic[8] = {char(0xd9), char(0xd5), char(0x05), char(0xf9),
                                   char(0x20), char(0xa1), char(0x63), char(0xd7)};

quint32 be32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

struct Header {
    quint32 changeCounter = 0;
    qint64 pageSize = 0;
    bool rollbackMode = true; ///< no WAL (the two "file format" bytes are 1)
};

std::optional<Header> databaseHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray h = file.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    Header header;
    const quint16 page = qFromBigEndian<quint16>(h.constData() + 16);
    header.pageSize = page == 1 ? 65536 : page;
    header.rollbackMode = h.at(18) == 1 && h.at(19) == 1;
    header.changeCounter = be32(h, 24);
    return header;
}

// The change counter of the first page as the journal keeps it, with the journal's page
// size; nothing when the journal holds no first page (or is no journal SQLite would apply).
std::optional<std::pair<quint32, qint64>> journalFirstPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    qint64 header = 0;
    // A journal may hold several segments, each with its header at a sector boundary.
    while (header + 28 <= size) {
        file.seek(header);
        const QByteArray h = file.read(28);
        if (h.size() < 28 || !h.startsWith(QByteArray(kJournalMagic, 8)))
            return std::nullopt; // no (further) header: SQLite stops here too
        quint32 records = be32(h, 8);
        const qint64 sector = be32(h, 20);
        const qint64 pageSize = be32(h, 24);
        if (sector < 32 || sector > 65536 || pageSize < 512 || pageSize > 65536)
            return std::nullopt;
        const qint64 record = pageSize + 8;
        const qint64 first = header + sector;
        if (records == 0xffffffffu || records == 0)
            records = quint32(std::max<qint64>(0, (size - first) / record));
        for (quint32 r = 0; r < records; ++r) {
            const qint64 at = first + qint64(r) * record;
            if (at + record > size)
                return std::nullopt;
            file.seek(at);
            const QByteArray number = file.read(4);
            if (be32(number, 0) == 1) {
                const QByteArray page = file.read(28);
                if (page.size() < 28)
                    return std::nullopt;
                return std::make_pair(be32(page, 24), pageSize);
            }
        }
        const qint64 end = first + qint64(records) * record;
        header = (end + sector - 1) / sector * sector;
    }
    return std::nullopt;
}

bool nonEmpty(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

QStringList StaleJournal::foreign(const QString &database)
{
    QStringList out;
    const std::optional<Header> db = databaseHeader(database);
    if (!db)
        return out;
    const QString journal = database + QStringLiteral("-journal");
    if (nonEmpty(journal))
        if (const auto kept = journalFirstPage(journal)) {
            const quint32 n = kept->first;
            const bool same =
                kept->second == db->pageSize && (db->changeCounter == n || db->changeCounter == n + 1);
            if (!same)
                out << journal;
        }
    const QString wal = database + QStringLiteral("-wal");
    if (db->rollbackMode && nonEmpty(wal)) {
        out << wal;
        if (QFileInfo::exists(database + QStringLiteral("-shm")))
            out << database + QStringLiteral("-shm");
    }
    return out;
}

QStringList StaleJournal::setAside(const QStringList &files, const QDateTime &now, QString *error)
{
    QStringList moved;
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (const QString &f : files) {
        QString target = f + QStringLiteral(".scartato-") + stamp;
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = f + QStringLiteral(".scartato-%1-%2").arg(stamp).arg(n);
        if (std::rename(QFile::encodeName(f).constData(), QFile::encodeName(target).constData()) != 0) {
            if (error)
                *error = QStringLiteral("impossibile spostare %1: %2")
                             .arg(f, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        moved << target;
    }
    return moved;
}

QString StaleJournal::message(const QStringList &files, const QStringList &newNames)
{
    QStringList lines;
    for (qsizetype i = 0; i < files.size() && i < newNames.size(); ++i)
        lines << QStringLiteral("  ") + files[i] + QStringLiteral("\n  spostato in ") + newNames[i];
    return QStringLiteral(
               "Accanto all'archivio c'erano file lasciati da una scrittura interrotta, ma scritti per "
               "un altro archivio (per esempio prima che una copia di backup fosse rimessa al suo "
               "posto a mano). Applicarli avrebbe danneggiato l'archivio: Velk non li ha applicati "
               "e li ha messi da parte.\n") +
           lines.join(QLatin1Char('\n'));
}
