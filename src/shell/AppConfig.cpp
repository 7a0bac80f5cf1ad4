#include "AppConfig.h"

#include "ServiceDb.h"

#include <algorithm>

AppConfig AppConfig::read(const ServiceDb &service, const QString &doctorName)
{
    AppConfig c;
    const ConfigRecord r1 = service.record(1);
    c.logo = r1.switchOn;
    c.logoFile = r1.testo;
    const ConfigRecord r2 = service.record(2);
    c.usePrinter = r2.switchOn;
    c.printer = r2.testo;
    c.sounds = service.record(3).switchOn;
    for (int i = 0; i < 7; ++i) {
        const ConfigRecord r = service.record(4 + i);
        c.messages[size_t(i)] = {r.testo, r.switchOn};
    }
    if (c.messages[0].text.size() < 5)
        c.messages[0].text = doctorName;
    for (int i = 0; i < 6; ++i)
        c.intervals[size_t(i)] = service.record(11 + i).testo.trimmed().toInt();
    // vitamin K: 2 days; slot 7 unused; very high INR: 1 day
    c.intervals[6] = 2;
    c.intervals[7] = 1;
    c.intervals[8] = 1;
    c.confirmCalculation = service.record(17).switchOn;
    c.confirmNextControl = service.record(18).switchOn;
    c.summaryLine = service.record(19).switchOn;
    c.askBeforeMillewin = service.record(20).switchOn;
    c.extraDays = readExtraDays(service);
    c.printDialog = service.record(44).switchOn;
    c.minimiseReentry = service.record(48).switchOn;
    c.millewinAccessMode = service.record(57).switchOn;
    c.inputFontName = service.record(61).testo.trimmed();
    const int size = service.record(62).testo.trimmed().toInt();
    c.inputFontSize = size > 0 ? size : 14;
    c.inputFontBold = service.record(63).switchOn;
    c.inputFontItalic = service.record(64).switchOn;
    c.htmlReport = service.record(65).switchOn;
    c.drawTablets = service.record(66).switchOn;
    return c;
}

int AppConfig::readExtraDays(const ServiceDb &service)
{
    return std::clamp(service.record(42).descrizione.trimmed().toInt(), 0, 4);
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
