#include "ItalianNames.h"

#include <QStringList>

namespace {

QList<QString> list(std::initializer_list<const char *> words)
{
    QList<QString> out;
    out.reserve(qsizetype(words.size()));
    for (const char *w : words)
        out << QString::fromUtf8(w);
    return out;
}

} // namespace

namespace ItalianNames {

const QList<QString> &surnames()
{
    static const QList<QString> names = list(
        {"ROSSI",      "RUSSO",      "FERRARI",    "ESPOSITO",   "BIANCHI",    "ROMANO",     "COLOMBO",
         "RICCI",      "MARINO",     "GRECO",      "BRUNO",      "GALLO",      "CONTI",      "DE LUCA",
         "MANCINI",    "COSTA",      "GIORDANO",   "RIZZO",      "LOMBARDI",   "MORETTI",    "BARBIERI",
         "FONTANA",    "SANTORO",    "MARIANI",    "RINALDI",    "CARUSO",     "FERRARA",    "GALLI",
         "MARTINI",    "LEONE",      "LONGO",      "GENTILE",    "MARTINELLI", "VITALE",     "LOMBARDO",
         "SERRA",      "COPPOLA",    "DE SANTIS",  "D'ANGELO",   "MARCHETTI",  "PARISI",     "VILLA",
         "CONTE",      "FERRO",      "FABBRI",     "BIANCO",     "MARINI",     "GRASSO",     "VALENTINI",
         "MESSINA",    "SALA",       "DE ANGELIS", "GATTI",      "PELLEGRINI", "PALUMBO",    "SANNA",
         "FARINA",     "RIZZI",      "MONTI",      "CATTANEO",   "MORELLI",    "AMATO",      "SILVESTRI",
         "MAZZA",      "TESTA",      "GRASSI",     "PELLEGRINO", "CARBONE",    "GIULIANI",   "BENEDETTI",
         "BARONE",     "ROSSETTI",   "CAPUTO",     "MONTANARI",  "GUERRA",     "PALMIERI",   "BERNARDI",
         "MARTINO",    "FIORE",      "DE ROSA",    "FERRETTI",   "BELLINI",    "BASILE",     "RIVA",
         "DONATI",     "PIRAS",      "VITALI",     "BATTAGLIA",  "SARTORI",    "NERI",       "COSTANTINI",
         "MILANI",     "PAGANO",     "RUGGIERO",   "SORRENTINO", "D'AMICO",    "ORLANDO",    "DAMICO",
         "NEGRI",      "ROSSINI",    "MANCUSO",    "ZANETTI",    "FUMAGALLI",  "CASTELLI",   "MARRA",
         "MAGGI",      "DI STEFANO", "PACE",       "FERRI",      "CIRILLO",    "MONTANARO",  "ZANELLA",
         "BONETTI",    "CASALE",     "GUIDI",      "LUCCHESI",   "POLI",       "CATALANO",   "BRUNETTI",
         "CANTÙ",      "NICOLÒ",     "DELL'ORTO",  "ZAMBON",     "QUARTA",     "UGOLINI",    "OLIVIERI",
         "INNOCENTI",  "ÈRCOLI",     "YOUSSEF",    "WEBER",      "KOVAČ",      "HOXHA",      "JOVANOVIĆ"});
    return names;
}

const QList<QString> &maleNames()
{
    static const QList<QString> names =
        list({"GIUSEPPE", "GIOVANNI", "ANTONIO", "MARIO",   "LUIGI",   "FRANCESCO", "ANGELO",  "VINCENZO",
              "PIETRO",   "SALVATORE", "CARLO",  "FRANCO",  "DOMENICO", "BRUNO",    "PAOLO",   "MICHELE",
              "GIORGIO",  "ALDO",     "SERGIO",  "LUCIANO", "ROBERTO", "ALBERTO",   "ENZO",    "RENATO",
              "NICOLÒ",   "GIOSUÈ",   "ELIO",    "UGO",     "DARIO",   "FABRIZIO",  "MASSIMO", "STEFANO"});
    return names;
}

const QList<QString> &femaleNames()
{
    static const QList<QString> names =
        list({"MARIA",   "ANNA",     "GIUSEPPINA", "ROSA",    "ANGELA", "GIOVANNA", "TERESA",  "LUCIA",
              "CARMELA", "CATERINA", "FRANCESCA",  "ANNUNZIATA", "ANTONIETTA", "ELENA", "RITA", "CARLA",
              "LUISA",   "PAOLA",    "FRANCA",     "GIULIA",  "ADA",    "ELISABETTA", "LIDIA", "ROSARIA",
              "NOEMI",   "AGNESE",   "IRENE",      "SILVANA", "WANDA",  "ZOE",      "BEATRICE", "CHIARA"});
    return names;
}

const QList<Town> &towns()
{
    static const QList<Town> list = {
        {"ROMA", "RM", "00100", "H501"},     {"MILANO", "MI", "20100", "F205"},
        {"NAPOLI", "NA", "80100", "F839"},   {"TORINO", "TO", "10100", "L219"},
        {"PALERMO", "PA", "90100", "G273"},  {"GENOVA", "GE", "16100", "D969"},
        {"BOLOGNA", "BO", "40100", "A944"},  {"FIRENZE", "FI", "50100", "D612"},
        {"BARI", "BA", "70100", "A662"},     {"CATANIA", "CT", "95100", "C351"},
        {"VENEZIA", "VE", "30100", "L736"},  {"VERONA", "VR", "37100", "L781"},
        {"PADOVA", "PD", "35100", "G224"},   {"TRIESTE", "TS", "34100", "L424"},
        {"BRESCIA", "BS", "25100", "B157"},  {"PARMA", "PR", "43100", "G337"},
        {"MODENA", "MO", "41100", "F257"},   {"CAGLIARI", "CA", "09100", "B354"},
        {"PERUGIA", "PG", "06100", "G478"},  {"PESCARA", "PE", "65100", "G482"}};
    return list;
}

const QList<QString> &streets()
{
    static const QList<QString> names =
        list({"VIA GARIBALDI", "VIA ROMA", "VIA MAZZINI", "CORSO ITALIA", "VIA CAVOUR", "VIA VERDI",
              "PIAZZA DUOMO", "VIA DANTE", "VIALE EUROPA", "VIA MARCONI", "VIA XX SETTEMBRE",
              "VIA DEI MILLE", "VIA MATTEOTTI", "VIA GRAMSCI", "VIA LEOPARDI", "VIA PASCOLI"});
    return names;
}

} // namespace ItalianNames
