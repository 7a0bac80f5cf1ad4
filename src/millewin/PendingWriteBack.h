#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// One reading's write-back as it is to reach Millewin: every value of its rows fixed
/// when the reading was stored, so that it reads the same whenever it is sent. What
/// only Millewin knows (the patient's doctor, the catalogue row) is read when it is sent.
struct PendingWriteBack {
    int numero = 0;        ///< its place in the queue (0 until queued)
    QDateTime queued;      ///< when it was queued
    QString patientId;     ///< the archive patient
    int readingCodice = 0; ///< the archive reading (`rilievi.codice`)

    QString milleCodice;      ///< the Millewin patient
    QString milleProblemCode; ///< `pb_code`, empty when none
    bool exams = true;        ///< the two `cart_accert` rows
    bool diary = true;        ///< the `cart_descriz` row

    QDate day;         ///< `data_open`: the reading's date
    QDateTime stamp;   ///< `data_upd`, `time_last`: when the reading was stored
    QString hour;      ///< `ora`
    QString inrPoint;  ///< the master row's `ac_val`
    QString inrComma;  ///< the INR row's `ac_val`
    QString summary;   ///< the master row's `ac_mem`
    QString out;       ///< `ac_out`
    QString norma;     ///< `ac_norma`
    QString diaryText; ///< `de_descr`

    QString inrNtCode;  ///< the catalogue look-up: "INR_NT_Code" as in force then
    QString tpMwinCode; ///< "TP_MWIN_Code", also the master row's `ac_code`

    QString rowId1; ///< the master row (and the diary row)
    QString rowId2; ///< the INR row

    int attempts = 0;  ///< sendings that failed
    QString lastError; ///< why the last one failed
};
