#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QStringList>
#include <QVector>

namespace ravel::test {

class ScriptedConnection;

/// What the server answers when a sale document (invoice, VAT invoice, consignment note) is made from
/// operation 30 of business 2: its representative 15 "ООО Бета" in Тверь, three lines (an empty "SummSys",
/// one shipped already), the default organisation 5 "ООО Альфа" with or without a default bank, the
/// currencies (3 the business's, "руб." and "коп.") and the organisation's rates.
struct SaleDocScript {
    Value vatIn = true;
    Value inn;
    Value kpp;
    bool defaultBank = true;
    bool askBank = true; // the document asks for the default bank
    int wareDetails = 0; // how many wares "Doc_GoodsGetProp" is asked about
    QStringList rates{QStringLiteral("10"), QStringLiteral("20")};
    int defaultRate = 1; // -1: none marked

    void script(ScriptedConnection& server, const QString& headerProvider, const DataPacket& header,
                const QString& linesProvider, const DataPacket& lines) const;
};

/// The consignee's ("RC_") and payer's ("Payer_") name, address and bank fields of a header packet.
void appendConsigneeAndPayer(DataPacket& p);
/// The organisation's VAT rates as "dsOrgDet" gives them, `def` the default (-1: none).
DataPacket saleRates(const QStringList& values, int def);

/// A line table of its own, posted through the trade documents' VAT arithmetic at the given rate.
struct VatLineTable {
    ClientDataSet ds;
    double vat = 0;
    bool withVAT = false;
    VatLineTable();
};

/// The fields of the operation's lines as "dsOperWare" gives them, without rows: name, quantity,
/// measure, price and sum.
DataPacket operationLineFields();
/// The operation's lines as "dsOperWare" gives them: wares 101, 102 and 101 again.
DataPacket saleOperationLines();
/// The text of a field in every line, in order.
QVector<QString> fieldColumn(ClientDataSet& ds, const QString& field);

} // namespace ravel::test
