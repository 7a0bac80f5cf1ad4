#pragma once

#include <QString>
#include <stdexcept>

/// A failure inside a calculation step (a table that cannot be read, a division by
/// zero); the step's caller shows it with the step number and ends the calculation.
class EngineFailure : public std::runtime_error {
public:
    explicit EngineFailure(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
