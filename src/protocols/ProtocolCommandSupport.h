#pragma once

#include "DoseModel.h"
#include "EngineConfig.h"
#include "HtmlLayout.h"
#include "ProtocolPage.h"
#include "ServiceDb.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

/// What the two protocol commands of velk-cli read from the service database: the model,
/// the page layout, the practice's messages and print settings, and the doctor who signs
/// (the first user the database names).
struct ProtocolCommandContext {
    std::unique_ptr<ServiceDb> service;
    DoseModel model;
    HtmlLayout layout;
    EngineConfig config;
    QString doctorName;

    /// Opens `path`; the reason in `error` when it cannot be read.
    bool open(const QString &path, QString *error);
    /// The page inputs of a document for a patient of that sex, on `today`.
    ProtocolPageInputs pageInputs(bool acenocoumarol, const QString &sex, const QDate &today) const;
};

namespace ProtocolCommand {

/// The first of `required` missing from `values`, as the message that says so; nothing
/// when all are there.
std::optional<QString> missing(const QHash<QString, QString> &values, const QStringList &required);
/// Writes "velk-cli <command>: <message>" and the usage on `err`; returns `status`.
int fail(QTextStream &err, const QString &command, const QString &message, const QString &usage, int status);

} // namespace ProtocolCommand
