#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

#include <cmath>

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

// A whole number kept as a text (a KPP of the firm's record), as the documents' whole-number columns keep it.
Value samplesWhole(const Value& v) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? Value(n) : Value();
}

// A name followed by its taxpayer codes, as the delivery note names its parties.
QString samplesWithCodes(const QString& name, const Value& inn, const Value& kpp) {
    QString text = name;
    if (!inn.isNull())
        text += QStringLiteral(", ИНН ") + QString::number(inn.toInt());
    if (!kpp.isNull())
        text += QStringLiteral(", КПП ") + QString::number(kpp.toInt());
    return text;
}

} // namespace

// A document of each kind of the sale (the cash receipt order of the payment that follows it), their ids
// their kinds' "Type", filled as a user's document made from the sale is: the firm's record and default
// bank, the buyer's representative and the catalog's measure codes. Does nothing once documents exist or
// before the sale and the firm do.
void DemoSeed::seedDocumentSamples(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Doc")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?"), {SaleOper}).toInt() ==
            0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Org WHERE id_Doc_Org = ?"), {TradeFirm}).toInt() ==
            0)
        return;
    Transaction tr(db);
    const Value none;
    const Row firm =
        db.query(QStringLiteral("SELECT o.OrgName, o.Address, o.INN, o.KPP, o.Chif, o.Buh, o.OKPO, o.OKPD, "
                                "b.Bank, b.BIK, b.Acc, b.CorAcc FROM Doc_Org o LEFT JOIN Doc_OrgBank b ON "
                                "b.id_Doc_Org = o.id_Doc_Org AND b.DefBank WHERE o.id_Doc_Org = ?"),
                 {TradeFirm})
            .value(0);
    const QString seller = firm.value(0).toString();
    const Value address = firm.value(1);
    const Value inn = firm.value(2);
    const Value kpp = samplesWhole(firm.value(3));
    const Value chief = firm.value(4);
    const Value accountant = firm.value(5);
    const Value bank = firm.value(8);
    const Value bik = firm.value(9);
    const Value acc = firm.value(10);
    const Value corAcc = firm.value(11);
    const Row buyerRow =
        db.query(
              QStringLiteral("SELECT r.Name, r.Addr, r.INN, r.KPP, r.Bank, r.BIK, r.AccName, r.CorAccNAme "
                             "FROM op_Oper2 o JOIN CA_Repr r ON r.id_Repr = o.id_Repr WHERE o.id_Oper = ?"),
              {SaleOper})
            .value(0);
    const QString buyer = buyerRow.value(0).toString();
    const Value buyerInn = samplesWhole(buyerRow.value(2));
    const Value buyerKpp = samplesWhole(buyerRow.value(3));

    const QStringList columns{"id_Doc",     "DocType",        "id_Oper",        "id_business",
                              "id_Doc_Org", "id_DocCur",      "id_UserCreator", "Doc_Num",
                              "Doc_Date",   "Doc_DateCreate", "OrgName",        "Payer",
                              "customer",   "VAT_m4",         "Summ_m4",        "OpComment"};
    QVector<Row> docs;
    // Type, operation, number, other party, sum in the header.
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
    doc(7, SaleOper, "1", buyer, none);               // power of attorney
    doc(8, SaleOper, "1", none, none);                // consignment note
    doc(9, SaleOper, "1", buyer, none);               // warehouse order
    insertRows(db, QStringLiteral("Doc_Doc"), columns, docs);
    db.execute(
        QStringLiteral("UPDATE Doc_Doc SET Expeditor = 'Ершов Илья', OpComment = 'Отгрузить до обеда', "
                       "id_Doc_Org = NULL, id_DocCur = NULL, VAT_m4 = NULL WHERE id_Doc = 9"));
    db.execute(QStringLiteral("UPDATE Doc_Doc SET OrgName1 = OrgName, OrgName = NULL, OrgName2 = ?, "
                              "Summ1_m4 = Summ_m4, Summ2_m4 = Summ_m4, Doc1 = 'Накладная № 1', "
                              "Doc2 = 'Платежное поручение № 7', Post1 = 'Генеральный директор', Name1 = ?, "
                              "Post2 = 'Директор', Name2 = 'Ромашкина Анна Петровна' WHERE id_Doc = 2"),
               {buyer, chief});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET CusPerson = 'Ромашкина Анна Петровна', performer = ? "
                              "WHERE id_Doc = 4"),
               {chief});
    // The firm's address on every paper that names the firm.
    db.execute(QStringLiteral("UPDATE Doc_Doc SET Address = ? WHERE id_Doc IN (1, 3, 4, 5, 7, 8)"),
               {address});
    // Its bank where the paper states one: the bill's accounts are "Acc1" and "Acc2".
    db.execute(
        QStringLiteral("UPDATE Doc_Doc SET Bank = ?, BIK = ?, Acc = ?, CorAcc = ? WHERE id_Doc IN (5, 7, 8)"),
        {bank, bik, acc, corAcc});
    db.execute(QStringLiteral("UPDATE Doc_Doc SET Bank = ?, BIK = ?, Acc1 = ?, Acc2 = ?, INN = ?, KPP = ?, "
                              "Chif = ?, Buh = ? WHERE id_Doc = 1"),
               {bank, bik, acc, corAcc, inn, kpp, chief, accountant});
    db.execute(
        QStringLiteral("UPDATE Doc_Doc SET INN = ?, KPP = ?, Chif = ?, Buh = ?, Sender_Name = OrgName, "
                       "Sender_Address2 = Address, Bayer_Name = ?, Bayer_Address = ?, Bayer_INN = ?, "
                       "Bayer_KPP = ?, RC_Name = ?, RC_Address2 = ? WHERE id_Doc = 3"),
        {inn, kpp, chief, accountant, buyer, buyerRow.value(1), buyerInn, buyerKpp, buyer,
         buyerRow.value(1)});
    // The delivery note and the consignment note: the buyer consignee and payer with its bank; the delivery
    // note names both sides with their codes.
    for (const int type : {5, 8}) {
        const QString party = type == 5 ? samplesWithCodes(buyer, buyerInn, buyerKpp) : buyer;
        db.execute(
            QStringLiteral("UPDATE Doc_Doc SET RC_Name = ?, Payer_Name = ?, RC_Address = ?, "
                           "Payer_Address = ?, RC_Bank = ?, Payer_Bank = ?, RC_BIK = ?, Payer_BIK = ?, "
                           "RC_Acc = ?, Payer_Acc = ?, RC_CorAcc = ?, Payer_CorAcc = ?, OKPO = ?, "
                           "Buh = ? WHERE id_Doc = ?"),
            {party, party, buyerRow.value(1), buyerRow.value(1), buyerRow.value(4), buyerRow.value(4),
             buyerRow.value(5), buyerRow.value(5), buyerRow.value(6), buyerRow.value(6), buyerRow.value(7),
             buyerRow.value(7), firm.value(6), accountant, type});
    }
    db.execute(QStringLiteral("UPDATE Doc_Doc SET OrgName = ?, OKPD = ?, Chif_FIO = ? WHERE id_Doc = 5"),
               {samplesWithCodes(seller, inn, kpp), firm.value(7), chief});
    // The power of attorney: its trustee whole, the firm itself the consumer.
    db.execute(QStringLiteral("UPDATE Doc_Doc SET FIO = 'Ершов Илья Петрович', Post = 'водитель', "
                              "PspSer = '45 06', PspNum = '123456', PspOwner = 'ОВД «Тверской» г. Москвы', "
                              "PspDate = ?, DateTo = ?, INN = ?, OKPO = ?, Chif = ?, Buh = ?, "
                              "OrgName2 = OrgName, Address2 = Address, INN2 = ? WHERE id_Doc = 7"),
               {DateTime::fromDate(2019, 5, 14).ms, saleDay(0) + 10LL * 86400000, inn, firm.value(6), chief,
                accountant, inn});
    db.execute(
        QStringLiteral("UPDATE Doc_Doc SET BasePM = 'Оплата по счету № 1', Buh = ?, OKPO = ?, Casser = "
                       "'Кузьмина Ольга Сергеевна' WHERE id_Doc = 6"),
        {accountant, firm.value(6)});
    const Value kg = db.scalar(QStringLiteral("SELECT OKEI FROM PL_Measure WHERE id_Measure = 1"));
    const Value piece =
        db.scalar(QStringLiteral("SELECT OKEI FROM PL_Measure WHERE id_Measure = ?"), {PieceMeasureId});
    // The wares of the sale with their countries, as the VAT invoice takes them from the ware's record.
    const QVector<Row> wares = db.query(
        QStringLiteral("SELECT g.Name, g.Country, m.ShortName, m.OKEI, w.AmountOper, w.PriceOper_m4 FROM "
                       "op_OperWare w JOIN PL_Goods g ON g.id_Goods = w.id_Goods JOIN PL_Measure m ON "
                       "m.id_Measure = w.id_Measure WHERE w.id_Oper = ? ORDER BY w.id_OperWare"),
        {SaleOper});
    QVector<Row> lines;
    for (int type : {1, 3, 4, 5, 7, 8, 9}) {
        const bool priced = type != 7 && type != 9;
        for (const Row& w : wares) {
            const QString measure = w.value(2).toString();
            const Value code = w.value(3);
            // The VAT invoice keeps a measure with its code in brackets, the delivery note its code apart.
            const Value mesName =
                type == 3 && !code.isNull()
                    ? Value(measure + QStringLiteral(" (") + code.toString() + QLatin1Char(')'))
                    : Value(measure);
            const qint64 sum = std::llround(w.value(4).toDouble() * w.value(5).toDouble());
            lines.append({type, w.value(0), mesName, type == 5 ? code : none, type == 3 ? w.value(1) : none,
                          w.value(4), priced ? Value(sum) : none});
        }
    }
    insertRows(db, QStringLiteral("Doc_Ware"),
               {"id_Doc", "WareName", "MesName", "MesCode", "Country", "Amount", "SummWare_m4"}, lines);
    tr.commit();
}

} // namespace ravel::server
