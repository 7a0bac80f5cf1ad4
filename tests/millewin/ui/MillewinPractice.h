#pragma once

#include "MillewinFixture.h"
#include "TaxCode.h"

#include <QDate>

inline const QString kVerdi = QStringLiteral("MW00000000000000000011");
inline const QString kVerde = QStringLiteral("MW00000000000000000012");

/// A practice of our own: a user, two patients named VERDI, one with a mechanical valve and
/// three past INR results, and the prothrombin-time exam in the catalogue.
inline void fillPractice(MillewinScratch &mw)
{
    mw.exec(QStringLiteral("INSERT INTO users (nomepass, parola, time_accesso) VALUES ('BIANCHI ANNA', "
                           "'BIANCHI1', '2026-01-01 08:00:00')"));
    mw.exec(QStringLiteral("INSERT INTO ut_story (userid, nomeuser) VALUES ('MED1', 'Dott.ssa Bianchi')"));
    const QString taxCode = TaxCode::compose(QStringLiteral("VERDI"), QStringLiteral("GIUSEPPE"),
                                             QDate(1948, 10, 10), false, QStringLiteral("H501"));
    mw.exec(
        QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid, codice_fiscale) "
                       "VALUES (?, 'VERDI', 'GIUSEPPE', 'M', '1948-10-10', 'MED1', ?), "
                       "(?, 'VERDINI', 'LUCIA', 'F', '1955-01-01', 'MED1', 'VRDLCU55A41H501X')"),
        {kVerdi, taxCode, kVerde});
    mw.exec(QStringLiteral(
                "INSERT INTO nos_002 (codice, userid, pa_ind, resid_civico, pa_cit, pa_pro, pa_cap, "
                "pa_tel, email) VALUES (?, 'MED1', 'VIA DEI MILLE', '3', 'VERONA', 'VR', '37100', "
                "'045998877', 'verdi@example.org'), (?, 'MED1', NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
            {kVerdi, kVerde});
    mw.exec(
        QStringLiteral("INSERT INTO cart_pazpbl (codice, pb_code, nome_pbl, pb_status, data_open, data_upd, "
                       "time_last) VALUES (?, 'PB9', 'PROTESI VALVOLARE MECCANICA', 'A', '2015-05-05', "
                       "'2025-05-05', '2025-05-05')"),
        {kVerdi});
    mw.exec(QStringLiteral("INSERT INTO cart_accert (codice, data_open, ac_nt_code, ac_val) VALUES "
                           "(?, '2026-10-01', '90.75.4', '2.35'), (?, '2026-10-15', '90.75.4', '0'), "
                           "(?, '2026-11-02', '90.75.4', '3,1')"),
            {kVerdi, kVerdi, kVerdi});
    mw.exec(QStringLiteral("INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code, data_upd) VALUES "
                           "(' 961', 'TEMPO DI PROTROMBINA', 'catalogo', '90.75.4', '2026-01-01 10:00:00')"));
}
