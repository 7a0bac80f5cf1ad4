#pragma once

#include <QStringList>

/// The stand-in practice database's schema (resources/millewin/schema.sql), one
/// statement per entry.
namespace MillewinSchema {

QStringList statements();

} // namespace MillewinSchema
