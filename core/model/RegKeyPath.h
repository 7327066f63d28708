#pragma once

#include <QString>

/// "\SOFTWARE\QD\Krvx" followed by the installation's "Suff" setting; every window's state lives below it.
QString RegKeyPath();
/// Set by the settings reader from "Suff".
void SetRegKeySuff(const QString& suff);
