#pragma once

#include <QStringList>

/// The documents of the help folder and the windows that open them. Every help entry of
/// the program names its document through this list.
namespace HelpDocuments {

inline constexpr const char *Manual = "help.htm";                      ///< main window: manuale di Velk
inline constexpr const char *ClinicalGuide = "TAO.htm";                ///< manuale TAO, guida al TAO
inline constexpr const char *Warfarin = "coumadin.htm";                ///< scheda tecnica Coumadin
inline constexpr const char *PatientInfo = "info_paziente_tao.htm";    ///< Istruzioni per TAO
inline constexpr const char *PatientBooklet = "libretto_paziente.htm"; ///< Vademecum / Scheda FCSA
inline constexpr const char *PatientWindow = "archivio.htm";
inline constexpr const char *Readings = "rilievi.htm";
inline constexpr const char *DoseEntry = "dose.htm";
inline constexpr const char *DoseTyping = "immissione.htm";
inline constexpr const char *Confirmation = "calc_conf.htm";
inline constexpr const char *NextControl = "data_conf.htm";
inline constexpr const char *ModelEditor = "model.htm";
inline constexpr const char *Messages = "messaggi.htm";
inline constexpr const char *Configuration = "configurazione.htm";
inline constexpr const char *Indications = "patologie.htm";
inline constexpr const char *Statistics = "stat.htm";
inline constexpr const char *Synchronisation = "sincronizzare.htm";
inline constexpr const char *Millewin = "millewin.htm";
inline constexpr const char *LayoutEditor = "editor.htm";
inline constexpr const char *Margins = "margini.htm";
inline constexpr const char *Logo = "logo.htm";
inline constexpr const char *SurgeryGuide = "chirurgia.htm";
inline constexpr const char *Suspension = "sospensione.htm";
inline constexpr const char *Snippets = "menu.htm";

/// Every document above.
QStringList all();

} // namespace HelpDocuments
