#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

/// Buttons of a message.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };

/// Icon of a message.
enum class PromptIcon { None, Information, Warning, Critical, Question };

/// What the user answered.
enum class PromptAnswer { Ok, Cancel, Yes, No };

/// One message or question, carrying the exact text the user reads.
struct PromptMessage {
    QString text;
    QString title;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
};

/// Every message box and simple question of the program goes through this interface,
/// so logic never shows a window and tests can answer for the user.
class Prompter {
public:
    virtual ~Prompter() = default;

    /// Shows a message and returns the button pressed (Ok for a plain message).
    virtual PromptAnswer ask(const PromptMessage &message) = 0;

    /// Asks for a line of text; nothing when cancelled.
    virtual std::optional<QString> input(const QString &text, const QString &title,
                                         const QString &initial = {}) = 0;

    /// Asks for a date; nothing when cancelled.
    virtual std::optional<QDate> chooseDate(const QDate &initial, const QString &title = {}) = 0;

    /// Asks for a file to open (`save` false) or to write (`save` true); nothing when
    /// cancelled. `filter` uses Qt's "Descrizione (*.ext)" form.
    virtual std::optional<QString> chooseFile(const QString &title, const QString &filter,
                                              bool save, const QString &initial = {}) = 0;

    /// A plain message with an OK button.
    void inform(const QString &text, const QString &title = {},
                PromptIcon icon = PromptIcon::None)
    {
        ask({text, title, PromptButtons::Ok, icon});
    }

    /// A Yes/No question; true on Yes.
    bool confirm(const QString &text, const QString &title = {},
                 PromptIcon icon = PromptIcon::Question)
    {
        return ask({text, title, PromptButtons::YesNo, icon}) == PromptAnswer::Yes;
    }
};
