#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

// The sale of the operations seed and the trade business's own firm.
constexpr qint64 SaleOper = 5;
constexpr qint64 ReceiptOper = 6;
constexpr qint64 TradeFirm = 1;
constexpr qint64 SampleVat = 180000;

qint64 saleDay(int hour) {
    return DateTime::fromDate(2024, 2, 12, hour).ms;
}

} // namespace

// A document of each kind of the sale (the cash receipt order of the payment that follows it), their ids
// their kinds' "Type". Does nothing once documents exist or before the sale
// and the firm do.
void DemoSeed::seedDocumentSamples(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Doc")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?"), {SaleOper}).toInt() ==
            0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Org WHERE id_Doc_Org = ?"), {TradeFirm}).toInt() ==
            0)
        return;
    Transaction tr(db);
    const Value none;
    const QStringList columns{"id_Doc",     "DocType",        "id_Oper",        "id_business",
                              "id_Doc_Org", "id_DocCur",      "id_UserCreator", "Doc_Num",
                              "Doc_Date",   "Doc_DateCreate", "OrgName",        "Payer",
                              "customer",   "VAT_m4",         "Summ_m4",        "OpComment"};
    const QString seller = QStringLiteral("ООО «Торговый дом «Северный»");
    const QString buyer = QStringLiteral("ООО «Покупатель»");
    QVector<Row> docs;
    // Type, operation, number, own firm's name, other party, VAT, sum in the header.
    auto doc = [&](int type, qint64 oper, const char* number, const Value& party, const Value& sum) {
        docs.append({type, type, oper, Trade, TradeFirm, Rub, AdminUserId, number, saleDay(16), saleDay(15),
                     seller, party, party, Value(SampleVat), sum, none});
    };
    doc(1, SaleOper, "1", buyer, none);               // bill
    doc(2, SaleOper, "1", none, Value(33500000));     // offset act
    doc(3, SaleOper, "1", none, none);                // VAT invoice
    doc(4, SaleOper, "1", buyer, none);               // act of completion
    doc(5, SaleOper, "1", none, none);                // invoice
    doc(6, ReceiptOper, "1", buyer, Value(10000000)); // cash receipt order
    doc(7, SaleOper, "1", none, none);                // power of attorney
    doc(8, SaleOper, "1", none, none);                // consignment note
    doc(9, SaleOper, "1", buyer, none);               // warehouse order
    insertRows(db, QStringLiteral("Doc_Doc"), columns, docs);
    db.execute(
        QStringLiteral("UPDATE Doc_Doc SET Expeditor = 'Ершов Илья', OpComment = 'Отгрузить до обеда', "
                       "id_Doc_Org = NULL, id_DocCur = NULL, VAT_m4 = NULL WHERE id_Doc = 9"));
    db.execute(QStringLiteral("UPDATE Doc_Doc SET OrgName1 = OrgName, OrgName = NULL, OrgName2 = ?, "
                              "Summ1_m4 = Summ_m4, Summ2_m4 = Summ_m4, Doc1 = 'Накладная № 1', "
                              "Doc2 = 'Платежное поручение № 7' WHERE id_Doc = 2"),
               {buyer});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET Bayer_Name = ?, Sender_Name = OrgName WHERE id_Doc = 3"),
               {buyer});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET Payer_Name = ?, RC_Name = ? WHERE id_Doc IN (5, 8)"),
               {buyer, buyer});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET FIO = 'Ершов Илья Петрович', OrgName2 = ?, "
                              "DateTo = ? WHERE id_Doc = 7"),
               {buyer, saleDay(0) + 10LL * 86400000});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET BasePM = 'Оплата по счету № 1', Casser = "
                              "'Кузьмина Ольга Сергеевна' WHERE id_Doc = 6"));
    QVector<Row> lines;
    for (int type : {1, 3, 4, 5, 7, 8, 9}) {
        const bool priced = type != 7 && type != 9;
        lines.append({type, "Сахар", "кг", 10.0, priced ? Value(qint64{9500000}) : none});
        lines.append({type, "Сок яблочный", "шт", 20.0, priced ? Value(qint64{24000000}) : none});
    }
    insertRows(db, QStringLiteral("Doc_Ware"), {"id_Doc", "WareName", "MesName", "Amount", "SummWare_m4"},
               lines);
    tr.commit();
}

} // namespace ravel::server
