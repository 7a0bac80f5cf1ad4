#pragma once

#include <QString>
#include <array>

class ServiceDb;

/// The practice's configuration records read once at start-up and kept in memory; the
/// configuration windows change both the record and these values.
struct AppConfig {
    struct Message {
        QString text;
        bool on = false;
    };

    bool logo = false; ///< record 1
    QString logoFile;
    bool usePrinter = false; ///< record 2
    QString printer;
    bool sounds = true;              ///< record 3
    std::array<Message, 7> messages; ///< records 4-10 (working copies)
    std::array<int, 9> intervals{};  ///< slots 0-5 from records 11-16; 6, 7, 8 fixed
    bool confirmCalculation = true;  ///< record 17
    bool confirmNextControl = true;  ///< record 18
    bool summaryLine = true;         ///< record 19
    bool askBeforeMillewin = true;   ///< record 20
    int extraDays = 0;               ///< record 42 (0 to 4)
    bool printDialog = true;         ///< record 44
    bool minimiseReentry = false;    ///< record 48
    bool millewinAccessMode = false; ///< record 57
    QString inputFontName;           ///< record 61 ("" = designed fonts)
    int inputFontSize = 14;          ///< record 62
    bool inputFontBold = false;      ///< record 63
    bool inputFontItalic = false;    ///< record 64
    bool htmlReport = false;         ///< record 65
    bool drawTablets = true;         ///< record 66

    /// Reads the records of the start-up steps. Message 1 (record 4) shorter than five
    /// characters is replaced in memory by the doctor's name.
    static AppConfig read(const ServiceDb &service, const QString &doctorName);
    /// The extra days after the control date (record 42), clamped to 0..4.
    static int readExtraDays(const ServiceDb &service);
    /// Keeps the input boxes' font in memory and in records 61-64.
    void storeInputFont(ServiceDb &service, const QString &name, int size, bool bold, bool italic);
};
