#include "server/main/documents/DocListFamily.h"

#include "common/Names.h"
#include "platform/data/DisplayFormat.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/documents/DocStore.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// "GetDoc_Num2" (numbering code, business): the next number of that kind in the business, as text. Only
// offered: a new document keeps it unless someone saved it first (DocStore::save).
Value nextDocNumber(Session& s, QVector<Value>& a) {
    const QString method(names::method::GetDoc_Num2);
    const DocStoreKind* kind = dockind::ofNumberingCode(SentNumber::whole(a[0], fault::argument(1, method)));
    if (!kind)
        throw ServerFault(QStringLiteral("Неизвестный вид документа: %1").arg(a[0].toString()));
    return Value(DocStore::nextNumber(s, kind->type, SentNumber::whole(a[1], fault::argument(2, method))));
}

ProviderDef docCurrencies() {
    // The business's own currencies and the shared ones; "Def" marks the business currency. The full name
    // and the numeric code follow for the VAT invoice, which names its currency by both.
    ProviderDef def =
        sqlProvider(names::provider::dsDocCurGetList,
                    {{QStringLiteral("id_DocCur"), FieldType::Integer},
                     {QStringLiteral("DocCurName"), FieldType::String, 10},
                     {QStringLiteral("DocCurPartName"), FieldType::String, 50},
                     {QStringLiteral("Def"), FieldType::Boolean},
                     {QStringLiteral("DocCurFullName"), FieldType::String, 30},
                     {QStringLiteral("NumberCode"), FieldType::String, 3}},
                    QStringLiteral("SELECT c.Id_Currency, c.ShortName, c.DocCurPartName, "
                                   "CASE WHEN c.Id_Currency = b.Id_Currency THEN 1 ELSE 0 END, c.Name, "
                                   "c.NumberCode "
                                   "FROM Bsn_Business b JOIN Crn_Currency c "
                                   "ON c.id_Bsn IS NULL OR c.id_Bsn = b.id_business "
                                   "WHERE b.id_business = :id_Bsn ORDER BY c.ShortName, c.Id_Currency"));
    def.openAccess = Access::read({DocStore::Right}, BusinessOf::param(QStringLiteral("@id_Bsn")));
    return def;
}

const QString ListSumFormat = QStringLiteral("#,##0.00");

// The other party of each kind, as its header names it: the power of attorney's is its supplier
// ("customer"), not its consumer, who is the own firm unless typed over.
const QString OtherParty =
    QStringLiteral("CASE d.DocType WHEN 1 THEN COALESCE(d.Payer, d.customer) WHEN 2 THEN d.OrgName2 WHEN 3 "
                   "THEN d.Bayer_Name "
                   "WHEN 4 THEN d.customer WHEN 5 THEN COALESCE(d.Payer_Name, d.RC_Name) WHEN 6 THEN d.Payer "
                   "WHEN 7 THEN COALESCE(d.customer, d.FIO) WHEN 8 THEN COALESCE(d.Payer_Name, d.RC_Name) "
                   "WHEN 9 THEN d.Payer END");
// The sum of each kind: the cash receipt and offset act keep it in the header, the kinds with priced lines
// sum them; the warehouse order and the power of attorney have none.
const QString DocSum =
    QStringLiteral("CASE WHEN d.DocType IN (2, 6) THEN d.Summ_m4 WHEN d.DocType IN (1, 3, 4, 5, 8) THEN "
                   "(SELECT SUM(w.SummWare_m4) FROM Doc_Ware w WHERE w.id_Doc = d.id_Doc) END");

QVector<qint64> businessesWithRight(Session& s) {
    QVector<qint64> out;
    for (const Row& r :
         s.db().query(QStringLiteral("SELECT id_business FROM v_UserBsn WHERE id_User = ?"), {s.userId()}))
        if (RightsGuard::requireRight(s, {DocStore::Right}, r[0]))
            out.append(r[0].toInt());
    return out;
}

// "ExtInfo": the sum with its currency, then the other party, the parts present. The sum leads: a party's
// name can run long (an invoice's carries its codes) and would push the sum out of the column.
QString extInfo(const Value& party, const Value& sum, const Value& currency) {
    QStringList parts;
    if (!sum.isNull()) {
        QString figure = DisplayFormat::formatCurrency(Currency{sum.toInt()}, ListSumFormat);
        if (!currency.isNull())
            figure += QLatin1Char(' ') + currency.toString();
        parts << figure;
    }
    if (!party.isNull() && !party.toString().isEmpty())
        parts << party.toString();
    return parts.join(QStringLiteral(" — "));
}

// "dsDocByOper": the documents of an operation ("@id_Oper"), or of a business in a period, of the kinds whose
// flags are set; only of businesses where the user holds the documents right. "@DateTo" counts to the end of
// its day, so that documents of the last minutes of the period are listed.
void openDocList(Session& s, Params& params, RowSink& sink) {
    static const QVector<FieldDef> fields = fieldDefs({{QStringLiteral("Type"), FieldType::Integer},
                                                       {QStringLiteral("DocName"), FieldType::String, 255},
                                                       {QStringLiteral("ID"), FieldType::Integer},
                                                       {QStringLiteral("Doc_Num"), FieldType::String, 50},
                                                       {QStringLiteral("Doc_Date"), FieldType::DateTime},
                                                       {QStringLiteral("OrgName"), FieldType::String, 255},
                                                       {QStringLiteral("ExtInfo"), FieldType::String, 1000},
                                                       {QStringLiteral("id_Oper"), FieldType::Integer}});
    sink.fields(fields);
    const QString provider(names::provider::dsDocByOper);
    const auto whole = [&](const char* name) -> std::optional<qint64> {
        const Value v = paramValue(params, QString::fromLatin1(name));
        if (v.isNull())
            return std::nullopt;
        return SentNumber::whole(v, fault::parameter(QString::fromLatin1(name), provider));
    };
    QStringList typeMarks;
    QVector<Value> binds;
    for (const DocStoreKind* k : dockind::all())
        if (arg::flag(paramValue(params, QString(k->listFlag)))) {
            typeMarks << QStringLiteral("?");
            binds.append(Value(k->type));
        }
    const QVector<qint64> allowed = businessesWithRight(s);
    if (typeMarks.isEmpty() || allowed.isEmpty())
        return;
    QString where;
    if (const std::optional<qint64> oper = whole("@id_Oper"); oper && *oper > 0) {
        QStringList bsnMarks;
        for (qint64 b : allowed) {
            bsnMarks << QStringLiteral("?");
            binds.append(Value(b));
        }
        where = QStringLiteral("d.id_business IN (%1) AND d.id_Oper = ?")
                    .arg(bsnMarks.join(QStringLiteral(", ")));
        binds.append(Value(*oper));
    } else {
        const std::optional<qint64> business = whole("@id_business");
        if (!business || !allowed.contains(*business))
            return;
        const Value from = arg::date(paramValue(params, QStringLiteral("@DateFrom")),
                                     fault::parameter(QStringLiteral("@DateFrom"), provider));
        const Value to = arg::date(paramValue(params, QStringLiteral("@DateTo")),
                                   fault::parameter(QStringLiteral("@DateTo"), provider));
        where = QStringLiteral("d.id_business = ? AND d.Doc_Date BETWEEN ? AND ?");
        binds.append(Value(*business));
        binds.append(Value(from.isNull() ? DateTime::MinMs : from.toInt()));
        binds.append(Value(to.isNull() ? DateTime::MaxMs : DateTime{to.toInt()}.dayEnd().ms));
    }
    Statement st = s.db().prepare(
        QStringLiteral(
            "SELECT d.DocType, d.id_Doc, d.Doc_Num, d.Doc_Date, COALESCE(d.OrgName, d.OrgName1), %1, "
            "%2, c.ShortName, d.id_Oper FROM Doc_Doc d "
            "LEFT JOIN Crn_Currency c ON c.Id_Currency = d.id_DocCur "
            "WHERE d.DocType IN (%3) AND %4 ORDER BY d.Doc_Date, d.id_Doc")
            .arg(OtherParty, DocSum, typeMarks.join(QStringLiteral(", ")), where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    Row row(fields.size());
    while (st.step()) {
        const DocStoreKind* kind = dockind::ofType(st.columnInt(0));
        row[0] = Value(st.columnInt(0));
        row[1] = kind ? Value(QString::fromUtf8(kind->listName)) : Value();
        row[2] = Value(st.columnInt(1));
        row[3] = st.column(2);
        row[4] = wireValue(st.column(3), FieldType::DateTime);
        row[5] = st.column(4);
        row[6] = Value(extInfo(st.column(5), st.column(6), st.column(7)));
        row[7] = st.column(8);
        sink.row(row);
    }
}

// "DocDel" (kind, id): the header and its lines. 1 deleted, 0 for a document gone already (the list may show
// it still), -1 without the right in its business.
Value deleteDoc(Session& s, QVector<Value>& a) {
    const QString method(names::method::DocDel);
    if (a[1].isNull())
        return Value(0);
    const qint64 id = SentNumber::whole(a[1], fault::argument(2, method));
    const QVector<Row> rows =
        s.db().query(QStringLiteral("SELECT DocType, id_business FROM Doc_Doc WHERE id_Doc = ?"), {id});
    if (rows.isEmpty())
        return Value(0);
    if (a[0].isNull() || rows.first()[0].toInt() != SentNumber::whole(a[0], fault::argument(1, method)))
        throw ServerFault(QStringLiteral("Документ с кодом %1 другого вида").arg(id));
    if (!RightsGuard::requireRight(s, {DocStore::Right}, rows.first()[1]))
        return Value(-1);
    s.db().execute(QStringLiteral("DELETE FROM Doc_Ware WHERE id_Doc = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM Doc_Doc WHERE id_Doc = ?"), {id});
    return Value(1);
}

} // namespace

void DocListFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::GetDoc_Num2,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = nextDocNumber,
                   .access = Access::read({DocStore::Right}, BusinessOf::arg(1))});
    reg.addProvider(docCurrencies());
    ProviderDef list;
    list.name = names::provider::dsDocByOper;
    list.open = openDocList;
    reg.addProvider(list);
    // A document gone meanwhile has no row to take the business from: as a shared object of no business it
    // reaches the handler, which answers 0 for it; an existing one is judged in its own business.
    reg.addMethod(
        {.name = names::method::DocDel,
         .minArgs = 2,
         .maxArgs = 2,
         .handler = deleteDoc,
         .access =
             Access::write({DocStore::Right},
                           BusinessOf::row(1, QStringLiteral("Doc_Doc"), QStringLiteral("id_Doc")).everyRow())
                 .refusedWith(Value(-1))});
}

} // namespace ravel::server
