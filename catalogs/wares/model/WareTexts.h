#pragma once

#include "common/Names.h"

#include <QString>

// Names and texts the ware catalog's models and windows share.

/// The fixed id of the node of wares awaiting approval.
inline constexpr qint64 UnverifiedWares = ravel::names::id::UnverifiedWares;

inline const QString TxtNotAllData = QStringLiteral("Введены не все данные");
inline const QString TxtNoName = QStringLiteral("Не выбрано наименование");
inline const QString TxtNoMeasure = QStringLiteral("Не выбрана единица измерения");
