#pragma once

#include "costing/orders/model/TInvObj.h"

#include <QString>

namespace ravel {
class ClientDataSet;
}

// How the fact costing is kept in the order record ("dsPP"): each section's fields, read into the model when
// the order is opened and written back when it is saved; and the check of the record's header.

/// The order record's fields of one section.
struct SectionFields {
    QString hourPrice;
    QString workDuration;
    QString tuneDuration;
    QString mountDuration;
    QString outQty;
    QString rawSum;
    QString statCost;
    QString planRaw;
};

namespace orderrec {

/// The fields of section i (0 to 3).
SectionFields sectionFields(int section);

/// The model from the record: hours from the durations, the output, the raw cost as the raw sum less the
/// statistical costs; a stored hour price of 0 keeps the tariff the model has. Missing fields count 0.
void loadFact(TInvObj& fact, const ravel::ClientDataSet& order);
/// The model into the record being edited: durations from hours (none stays Null), hour prices, output, the
/// raw sum with the statistical costs; "Price" the unit cost of the product, "Klishe_Inv2" that of the
/// plates.
void writeFact(const TInvObj& fact, ravel::ClientDataSet& order);

/// A refused header: the message and the field to focus; passed() when nothing is missing.
struct HeaderCheck {
    QString message;
    QString field;
    bool passed() const { return message.isEmpty(); }
};
/// The number, the date, the name and a plan quantity of at least 0.005 are required, checked in that order.
HeaderCheck checkHeader(const QString& number, const ravel::Value& date, const QString& name,
                        const ravel::Value& amount1);

inline const QString CaptionNoData = QStringLiteral("Не введены данные");
inline const QString TxtNoNumber = QStringLiteral("Не введен номер заказа");
inline const QString TxtNoDate = QStringLiteral("Не введена дата");
inline const QString TxtNoName = QStringLiteral("Не введено название заказа");
inline const QString TxtNoAmount = QStringLiteral("Не введено количество");

} // namespace orderrec
