#pragma once

#include "platform/data/Value.h"

#include <QString>

/// What the controls of a money editor hold that the header does not yet: the type chosen, the currencies
/// of the two choosers, the offset check box and the nature. The frame hands it to its model before every
/// check, print and store.
struct MoneyControls {
    int typeIndex = -1; // 0 "Приходная операция", 1 "Расходная операция", -1 none
    ravel::Value currency;
    QString currencyText;
    bool otherCurrency = false; // "Зачесть в другой валюте"
    ravel::Value sysCurrency;
    QString sysCurrencyText;
    int koeffIndex = 0; // 0 settlement, 1 profit, 2 cost
};

/// The names a model gives the controls it asks to focus or colour.
namespace MoneyControl {
inline const QString Type = QStringLiteral("type");
inline const QString Account = QStringLiteral("account");
inline const QString Recipient = QStringLiteral("recipient");
inline const QString Sum = QStringLiteral("sum");
inline const QString Currency = QStringLiteral("currency");
inline const QString OtherCurrency = QStringLiteral("otherCurrency");
inline const QString SysSum = QStringLiteral("sysSum");
inline const QString SysCurrency = QStringLiteral("sysCurrency");
inline const QString Koeff = QStringLiteral("koeff");
inline const QString Formal = QStringLiteral("formal");
inline const QString Func = QStringLiteral("func");
inline const QString Business = QStringLiteral("business");
inline const QString Description = QStringLiteral("description");
} // namespace MoneyControl
