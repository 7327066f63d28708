/*
 * Builds a ware operation in client data sets and stores it through SaveOperRecord, so a test gets
 * one made along the client's own path. A header row and the line rows are filled separately, then
 * handed over together in one save call. The global DM must be logged in beforehand, because both
 * sets read through its rsCA connection.
 */
#include "tests/documents/DocWareOperation.h"

#include "core/TDM.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

namespace ravel::test {

qint64 SaveDocWareOperation(TestServer& ts, int kind) {
    // At price 10 the quantities give 50, 0 and 25, so a zero line sits between two ordinary ones;
    // the system sum stays Null in all three.
    return SaveDocWareOperation(ts, kind, {{5.0, 10.0, Value()}, {0.0, 10.0, Value()}, {2.5, 10.0, Value()}});
}

qint64 SaveDocWareOperation(TestServer& ts, int kind, const QVector<DocWareLine>& wares) {
    ClientDataSet header;
    header.setProvider(DM->rsCA, "dsOperProp_v2");
    header.setParam("@id_Oper", Value(-1));
    header.setParam("@is_Mirr", Value(false));
    header.open();
    header.append();
    const std::pair<const char*, Value> values[] = {
        {"OperVid", kind},
        {"id_business", server::DemoSeed::TradeBusinessId},
        {"Correct", false},
        {"OperTypeIn", true}, // a receipt: no stock needed
        {"Id_CurrencyOper", 1},
        {"RateOper", 1.0},
        {"id_Warehouse", server::DemoSeed::MainWarehouseId},
        {"Koeff", -1},
        {"OperState", 0},
        {"OpComment", "Отгрузка\r\nсо склада"},
        {"VatIn", true},
        {"is_Mirr", false},
    };
    for (const auto& [name, v] : values)
        header.fieldByName(QString::fromLatin1(name))->setValue(v);
    header.post();
    ClientDataSet lines;
    lines.setProvider(DM->rsCA, "dsOperWare");
    lines.setParam("@id_Oper", Value(-1));
    lines.open();
    // MIN picks the same ware on each run, and every line uses it, so lines differ only in
    // quantity, price and system sum.
    const qint64 goods = ts.scalar("SELECT MIN(id_Goods) FROM PL_Goods WHERE id_business = ?",
                                   {server::DemoSeed::TradeBusinessId})
                             .toInt();
    for (const DocWareLine& w : wares) {
        lines.append();
        lines.fieldByName("id_Goods")->setValue(Value(goods));
        lines.fieldByName("id_Measure")->setValue(Value(1));
        lines.fieldByName("AmountOper")->setValue(w.amount);
        lines.fieldByName("PriceOper")->setValue(w.price);
        lines.fieldByName("SummSys")->setValue(w.summSys);
        lines.post();
    }
    // Starts as the -1 both sets were opened with; a failed save returns -1 whatever the call left
    // here.
    qint64 id = -1;
    if (!SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true))
        return -1;
    return id;
}

} // namespace ravel::test
