#pragma once

#include "EngineConfig.h"
#include "PrintSettings.h"

#include <QString>

class ServiceDb;

/// The practice's configuration records read once at start-up and kept in memory; the
/// configuration windows change both the record and these values.
struct AppConfig {
    /// The records the dose calculation reads (messages 4-10, intervals 11-16, the
    /// confirmation switches 17-19, the extra days 42, the minimise switch 48, the
    /// bleeding-risk texts 50-51): one reading serves the engine and the windows.
    EngineConfig engine;

    bool logo = false; ///< record 1
    QString logoFile;  ///< the picture's full path, as record 1 keeps it
    bool usePrinter = false; ///< record 2
    QString printer;
    bool sounds = true;              ///< record 3
    bool askBeforeMillewin = true;   ///< record 20
    bool printDialog = true;         ///< record 44
    bool millewinAccessMode = false; ///< record 57
    QString inputFontName;           ///< record 61 ("" = designed fonts)
    int inputFontSize = 14;          ///< record 62
    bool inputFontBold = false;      ///< record 63
    bool inputFontItalic = false;    ///< record 64
    bool htmlReport = false;         ///< record 65
    bool drawTablets = true;         ///< record 66
    /// Margins, report font, tab stops and the layout switches of the text report
    /// (`tb_stampa`, `fonts`); the switches also reach the engine's `layout`.
    PrintSettings print;

    /// Reads the records of the start-up steps. Message 1 (record 4) shorter than five
    /// characters is replaced in memory by the doctor's name.
    static AppConfig read(const ServiceDb &service, const QString &doctorName);
    /// The extra days after the control date (record 42), clamped to 0..4.
    static int readExtraDays(const ServiceDb &service);
    /// Takes print settings (read at start-up or saved by the margins window): the
    /// layout switches take effect on the next report at once.
    void setPrint(const PrintSettings &settings);
    /// Keeps the input boxes' font in memory and in records 61-64.
    void storeInputFont(ServiceDb &service, const QString &name, int size, bool bold, bool italic);
};
