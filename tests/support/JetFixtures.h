#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// Jet files made from the sample nwind.mdb (tests/fixtures/jet) by changing a few bytes
/// in place: nothing on this platform writes Jet files. See the README there.
namespace JetFixtures {

inline QString sample(const char *name)
{
    return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/jet/") +
           QString::fromLatin1(name);
}

/// Writes to `path` nwind.mdb with the table "Employees" named "clienti", "Orders" named
/// "eventi" and its column "CustomerID" named "id_cliente": an archive that the import
/// takes (830 events; no patient, as no column of Employees is one of Velk's). With
/// `damaged`, page 744 (an LVAL page that the rows of "clienti" lead to) is zeroed: mdbtools
/// then reads the rows of "clienti" with no end, taking memory at about 0.5 GB a second.
/// False when the sample is not the one these offsets were taken from.
inline bool writeArchive(const QString &path, bool damaged)
{
    QFile in(sample("nwind.mdb"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = in.readAll();
    const struct {
        qsizetype at;
        QByteArray was;
        QByteArray becomes;
    } changes[] = {{0x164d2d, "Employees", QByteArray("clienti\0\0", 9)},
                   {0xb381, "Orders", "eventi"},
                   {0xe0968, "CustomerID", "id_cliente"}};
    for (const auto &c : changes) {
        if (data.mid(c.at, c.was.size()) != c.was)
            return false;
        data.replace(c.at, c.becomes.size(), c.becomes);
    }
    const qsizetype page = 744 * 2048;
    if (data.mid(page + 4, 4) != "LVAL")
        return false;
    if (damaged)
        data.replace(page, 2048, QByteArray(2048, '\0'));
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

} // namespace JetFixtures
