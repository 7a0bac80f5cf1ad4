#pragma once

#include <QString>

class QWidget;
class Settings;

/// Stores where a window stands (twips) under the section named after it, kept on the
/// screen as the placement rule says.
void saveWindowPlacement(const QWidget &window, Settings &settings, const QString &section = {});
