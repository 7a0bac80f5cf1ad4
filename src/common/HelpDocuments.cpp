#include "HelpDocuments.h"

namespace HelpDocuments {

QStringList all()
{
    QStringList names;
    for (const char *n :
         {Manual,       ClinicalGuide, Warfarin,    PatientInfo,  PatientBooklet,  PatientWindow,
          Readings,     DoseEntry,     DoseTyping,  Confirmation, NextControl,     ModelEditor,
          Messages,     Configuration, Indications, Statistics,   Synchronisation, Millewin,
          LayoutEditor, Margins,       Logo,        SurgeryGuide, Suspension,      Snippets})
        names << QString::fromLatin1(n);
    return names;
}

} // namespace HelpDocuments
