/*
 * Prepares the server's side of a sale document for tests, so that a model can build a whole
 * document without a database. The script takes the header and line packets of the document under
 * test and adds shared answers for the operation, its lines, the representative, the wares, the
 * organisation, its bank, the currencies and the rates. The struct's fields decide which bank and
 * ware answers are given and vary some values. A separate small table runs the real VAT
 * calculation on each post, with no server at all.
 */
#include "tests/documents/model/SaleDocScript.h"

#include "common/Names.h"
#include "documents/model/TradeDocModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedConnection.h"

namespace ravel::test {

namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

namespace {

// Row values match the fields by position. The system currency is left empty, while the
// operation's currency 3 is the one that saleCurrencies marks as default.
DataPacket saleOperation(const Value& vatIn) {
    DataPacket p;
    p.fields = {{"id_business", FieldType::Integer},     {"id_Repr", FieldType::Integer},
                {"ReprName", FieldType::String, 100},    {"Id_CurrencySys", FieldType::Integer},
                {"Id_CurrencyOper", FieldType::Integer}, {"VATIn", FieldType::Boolean}};
    p.rows.append({2, 15, QStringLiteral("ООО Бета"), Value(), 3, vatIn});
    return p;
}

DataPacket saleCurrencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"Def", FieldType::Boolean}};
    p.rows.append({1, QStringLiteral("долл."), QStringLiteral("цент"), false});
    p.rows.append({3, QStringLiteral("руб."), QStringLiteral("коп."), true});
    return p;
}

} // namespace

void appendConsigneeAndPayer(DataPacket& p) {
    // Both sides get the same six fields, the whole "RC_" group before the "Payer_" one. "BIK" is
    // the only integer among them, so it is added apart from the strings.
    for (const char* side : {"RC_", "Payer_"}) {
        for (const char* name : {"Name", "Address", "Bank", "Acc", "CorAcc"})
            p.fields.append({QString::fromLatin1(side) + QLatin1String(name), FieldType::String, 255});
        p.fields.append({QString::fromLatin1(side) + QLatin1String("BIK"), FieldType::Integer});
    }
}

DataPacket saleRates(const QStringList& values, int def) {
    DataPacket p;
    p.fields = {{"Val", FieldType::String, 50}, {"DefDet", FieldType::Boolean}};
    // The default is an index into the list, so -1 matches no row and leaves every rate unmarked.
    // An empty list gives a packet with fields but no rows.
    for (int i = 0; i < values.size(); ++i)
        p.rows.append({values[i], i == def});
    return p;
}

VatLineTable::VatLineTable() {
    ds.addField("Amount", FieldType::Float);
    ds.addField("SummWare", FieldType::Currency);
    for (const char* name : {"Price", "Price0", "VAT", "woVAT", "VATVal"})
        ds.addField(name, FieldType::Currency, 0, FieldKind::InternalCalc);
    ds.addField("Amount0", FieldType::Float, 0, FieldKind::InternalCalc);
    ds.createDataSet();
    // The hook reads the rate and the flag at the moment of each post, so a test may change them
    // between posts. It captures this object's address, so the table must stay where it was
    // constructed.
    ds.beforePost = [this](ClientDataSet& d) { TradeDocModel::calcVatLine(d, vat, withVAT); };
}

DataPacket operationLineFields() {
    DataPacket p;
    p.fields = {{"WareName", FieldType::String, 100},
                {"AmountOper", FieldType::Float},
                {"MeasureName", FieldType::String, 100},
                {"PriceOper", FieldType::Float},
                {"SummSys", FieldType::Float}};
    return p;
}

DataPacket saleOperationLines() {
    DataPacket p;
    p.fields = {{"id_Goods", FieldType::Integer},        {"WareName", FieldType::String, 100},
                {"AmountOper", FieldType::Float},        {"PriceOper", FieldType::Float},
                {"SummSys", FieldType::Float},           {"MeasureName", FieldType::String, 100},
                {"AmountOperBaseMS_1", FieldType::Float}};
    // The sum 118 differs from 10 × 12 = 120, which shows whether a document takes the given sum
    // or multiplies. The second line has no sum and leaves only 3 × 20 = 60 to go by. In the
    // third, the last field equals the full quantity of 5, so nothing is left to ship, and it
    // repeats ware 101.
    p.rows.append({101, QStringLiteral("Гвозди"), 10.0, 12.0, 118.0, QStringLiteral("кг (166)"), 0.0});
    p.rows.append({102, QStringLiteral("Доска"), 3.0, 20.0, Value(), QStringLiteral("шт"), 1.0});
    p.rows.append({101, QStringLiteral("Клей"), 5.0, 7.0, 35.0, QStringLiteral("л (112)"), 5.0});
    return p;
}

QVector<QString> fieldColumn(ClientDataSet& ds, const QString& field) {
    QVector<QString> out;
    // Walks the data set itself, so its cursor is left past the last line.
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(field)->asString());
    return out;
}

void SaleDocScript::script(ScriptedConnection& server, const QString& headerProvider,
                           const DataPacket& header, const QString& linesProvider,
                           const DataPacket& lines) const {
    server.rows(headerProvider, header);
    server.rows(linesProvider, lines);
    server.rows(provider::dsOperProp_v2, saleOperation(vatIn));
    server.rows(provider::dsOperWare, saleOperationLines());
    server.answer(method::GetDoc_Num2, QStringLiteral("8"));
    // Fills the first place in each list of returned values; the values that matter start at the
    // second.
    const Value keep = Value::unassigned();
    server.answer(method::Doc_ReprGetProp, 1,
                  {keep, 44525000, QStringLiteral("Банк Б"), QStringLiteral("40702"), QStringLiteral("30101"),
                   Value(), QStringLiteral("Тверь"), inn, kpp});
    // Wares 101 and 102: customs declaration, country, code, price-list number, article, card number.
    for (int i = 0; i < wareDetails; ++i)
        server.answer(method::Doc_GoodsGetProp, 1,
                      {keep, QStringLiteral("ГТД-%1").arg(i + 1), QStringLiteral("Китай (156)"),
                       QStringLiteral("К%1").arg(i + 1), QStringLiteral("П%1").arg(i + 1),
                       QStringLiteral("А%1").arg(i + 1), QStringLiteral("%1").arg(i + 1)});
    // The LL suffix is there because 7701234567 does not fit a 32-bit integer.
    server.answer(method::GetDefOrg, 1,
                  {keep, 5, QStringLiteral("ООО Альфа"), 7701234567LL, Value(), QStringLiteral("Петров"),
                   QStringLiteral("Сидорова"), QStringLiteral("123"), QStringLiteral("456"),
                   QStringLiteral("Москва")});
    // There are three cases: a bank with its details, a result of 0 with no values for an
    // organisation without one, and no answer at all for a document that never asks, since an
    // unused answer would remain in the script.
    if (askBank && defaultBank)
        server.answer(
            method::Doc_OrgBankGetDef, 1,
            {keep, QStringLiteral("Банк А"), 44525999, QStringLiteral("40701"), QStringLiteral("30102")});
    else if (askBank)
        server.answer(method::Doc_OrgBankGetDef, 0);
    server.rows(provider::dsDocCurGetList, saleCurrencies());
    server.rows(provider::dsOrgDet, saleRates(rates, defaultRate));
}

} // namespace ravel::test
