#include "ProtocolCommandSupport.h"

#include "UserStore.h"

#include <QDateTime>

bool ProtocolCommandContext::open(const QString &path, QString *error)
{
    service = ServiceDb::open(path, error);
    if (!service)
        return false;
    if (!model.carica_modello(service->db(), error) || !layout.carica_layout(service->db(), false, error))
        return false;
    doctorName = UserStore(*service).firstName();
    config = EngineConfig::fromServiceDb(*service, doctorName);
    return true;
}

ProtocolPageInputs ProtocolCommandContext::pageInputs(bool acenocoumarol, const QString &sex,
                                                      const QDate &today) const
{
    ProtocolPageInputs in;
    in.heading = config.messages[0].text;
    in.message4 = config.messages[4].text;
    in.sex = sex;
    in.acenocoumarol = acenocoumarol;
    in.doctorName = doctorName;
    in.now = QDateTime(today, QTime(12, 0));
    return in;
}

namespace ProtocolCommand {

std::optional<QString> missing(const QHash<QString, QString> &values, const QStringList &required)
{
    for (const QString &option : required)
        if (!values.contains(option))
            return QStringLiteral("manca %1").arg(option);
    return std::nullopt;
}

int fail(QTextStream &err, const QString &command, const QString &message, const QString &usage, int status)
{
    err << "velk-cli " << command << ": " << message << "\n";
    if (!usage.isEmpty())
        err << usage;
    err.flush();
    return status;
}

} // namespace ProtocolCommand
