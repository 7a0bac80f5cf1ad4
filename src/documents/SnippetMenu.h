#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ServiceDb;

/// The doctor's nine text snippets: configuration records 21 to 29, each a title
/// (`testo`) and a plain text (`descrizione`).
class SnippetMenu {
public:
    static constexpr int FirstRecord = 21;
    static constexpr int Count = 9;

    explicit SnippetMenu(ServiceDb &service) : m_service(service) {}

    /// The nine titles in record order; a missing record gives an empty title.
    QStringList titles() const;
    /// The text of entry 0 to 8; empty for a missing record or an empty field.
    QString text(int entry) const;
    /// Stores the title and the text of entry 0 to 8, creating a missing record; false
    /// with the reason in `error` when the database refused.
    bool write(int entry, const QString &title, const QString &text, QString *error = nullptr);

    /// "ingrandisci carattere": one point more; a mixed selection (no size) counts as 9.
    static double enlarged(std::optional<double> size);
    /// "riduci carattere": a mixed selection counts as 9, a size below 4 first becomes 4,
    /// then one point less, so that no size goes below 3.
    static double reduced(std::optional<double> size);
    /// Whether "&Apri" saves the text first: the answer was Yes, the text is longer than
    /// 20 characters and it had changed.
    static bool savesBeforeOpening(bool answeredYes, const QString &plainText, bool changed);

private:
    ServiceDb &m_service;
};
