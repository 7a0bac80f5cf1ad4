#pragma once

#include <QObject>

class ArcnewWindow;
class Prompter;
class Session;
struct ArcnewResult;

/// The patient window's Millewin commands: "millewin" (F7, and the opening in import
/// mode), "collega paziente a mw", "rimuovi collegamento mw", the problems of a linked
/// patient, and the readings import offered once the record is stored.
class MillewinPatientCommands : public QObject {
    Q_OBJECT
public:
    MillewinPatientCommands(Session &session, Prompter &prompter, ArcnewWindow &window);

    /// `importa_mw`.
    void importa_mw();
    /// "collega paziente a mw".
    void collega();
    /// "rimuovi collegamento mw".
    void rimuovi();
    /// Editing a linked patient: his Millewin problems in the grid.
    void showLinkedProblems();

    /// After the window stored the record: the results fetched by its import, offered
    /// as readings; the list is emptied either way.
    static void offerReadings(Session &session, Prompter &prompter, const ArcnewResult &saved);

private:
    Session &m_session;
    Prompter &m_prompter;
    ArcnewWindow &m_window;
};
