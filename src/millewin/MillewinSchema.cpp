#include "MillewinSchema.h"

#include "MillewinSchemaText.h"

#include <QRegularExpression>

namespace MillewinSchema {

QStringList statements()
{
    QStringList out;
    const QString text = QString::fromUtf8(kMillewinSchemaText);
    for (const QString &part :
         text.split(QRegularExpression(QStringLiteral("^-- ;$"), QRegularExpression::MultilineOption))) {
        // A statement is what remains once its comment lines are left out.
        QStringList lines;
        for (const QString &line : part.split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("--")))
                lines << line;
        const QString statement = lines.join(QLatin1Char('\n')).trimmed();
        if (!statement.isEmpty())
            out << statement;
    }
    return out;
}

} // namespace MillewinSchema
