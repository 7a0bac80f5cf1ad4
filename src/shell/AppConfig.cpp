#include "AppConfig.h"

#include "LogoSetting.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QFileInfo>

#include <algorithm>

AppConfig AppConfig::read(const ServiceDb &service, const QString &doctorName)
{
    AppConfig c;
    const ConfigRecord r1 = service.record(1);
    // One form for the logo: the full path the logo window stores (a bare name of an
    // older record is looked for in the program's logo folder). A picture that is gone
    // leaves the page without a logo.
    c.logoFile = LogoSetting::resolve(r1.testo, Paths::resourceFolder() + QStringLiteral("/logo"));
    c.logo = r1.switchOn && !c.logoFile.isEmpty() && QFileInfo::exists(c.logoFile);
    const ConfigRecord r2 = service.record(2);
    c.usePrinter = r2.switchOn;
    c.printer = r2.testo;
    c.sounds = service.record(3).switchOn;
    c.engine = EngineConfig::fromServiceDb(service, doctorName);
    c.askBeforeMillewin = service.record(20).switchOn;
    c.printDialog = service.record(44).switchOn;
    c.millewinAccessMode = service.record(57).switchOn;
    c.inputFontName = service.record(61).testo.trimmed();
    const int size = service.record(62).testo.trimmed().toInt();
    c.inputFontSize = size > 0 ? size : 14;
    c.inputFontBold = service.record(63).switchOn;
    c.inputFontItalic = service.record(64).switchOn;
    c.htmlReport = service.record(65).switchOn;
    c.drawTablets = service.record(66).switchOn;
    c.setPrint(PrintSettings::read(service.db()));
    return c;
}

int AppConfig::readExtraDays(const ServiceDb &service)
{
    return std::clamp(service.record(42).descrizione.trimmed().toInt(), 0, 4);
}

void AppConfig::setPrint(const PrintSettings &settings)
{
    print = settings;
    engine.layout.doseColumn = settings.doseColumn;
    engine.layout.doubleSpacing = settings.doubleSpacing;
    engine.layout.separatorLine = settings.separatorLine;
    engine.layout.separatorLength = settings.separatorLength;
}

void AppConfig::storeInputFont(ServiceDb &service, const QString &name, int size, bool bold, bool italic)
{
    inputFontName = name;
    inputFontSize = size;
    inputFontBold = bold;
    inputFontItalic = italic;
    service.setTesto(61, name);
    service.setTesto(62, QString::number(size));
    service.setSwitch(63, bold);
    service.setSwitch(64, italic);
}
