#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class Prompter;
class QLineEdit;

/// The window `utenti`: the names of the (up to three) doctors who use Velk on this
/// installation, asked at the first start and changed from the settings panel. The
/// first name is needed: it signs the reports when nobody chooses another user.
class UserNamesWindow : public QDialog {
    Q_OBJECT
public:
    /// `firstStart` shows the welcome of a new data folder.
    UserNamesWindow(const QStringList &names, Prompter &prompter, bool firstStart, QWidget *parent = nullptr);

    /// The names confirmed with "OK", nothing before (or after "annulla").
    std::optional<QStringList> names() const { return m_names; }
    /// "OK": checks the names and closes.
    void confirm();

private:
    Prompter &m_prompter;
    QLineEdit *m_boxes[3] = {};
    std::optional<QStringList> m_names;
};
