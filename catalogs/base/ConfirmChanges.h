#pragma once

#include <QStringList>

/// The change confirmation of a catalog's property window: "Подтвердите изменения" over "Были изменены
/// следующие данные:" and the changes one a line. True without changes or on Yes.
bool ConfirmCatalogChanges(const QStringList& lines);
