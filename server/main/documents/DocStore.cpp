/*
 * Keeps the nine document kinds in one header table and one line table. A save finds the document
 * and the business it belongs to, checks the user's right there, turns the sent values into column
 * form and then inserts or updates the header, handing out a number where a new document needs
 * one. The reading side builds provider definitions from the same kind descriptions, so the key
 * names and type numbers given here shape the SQL, the access checks and the packet writing alike.
 * The checks must come before the write, because the write itself verifies neither right nor kind.
 */
#include "server/main/documents/DocStore.h"

#include "platform/data/PackedLayout.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

#include <QStringList>
#include <cmath>

namespace ravel::server {

namespace dockind {

// The initialisers are positional, in the order of the DocStoreKind fields. Type and numbering
// code are separate series that must not be swapped: this kind is type 1 with numbering code 2,
// while VatInvoice is type 3 with code 1.
const DocStoreKind Bill{1,
                        2,
                        QLatin1StringView("id_Account"),
                        QLatin1StringView("id_Account"),
                        QLatin1StringView("id_AccountWare"),
                        "Счет",
                        QLatin1StringView("@Doc_Account")};
// Numbering code 0 is a real code here, so 0 cannot be used elsewhere to mean "no code". The empty
// line key marks a kind without lines.
const DocStoreKind OffsetAct{2,
                             0,
                             QLatin1StringView("id_ActCl"),
                             QLatin1StringView("id_ActCl"),
                             QLatin1StringView(),
                             "Акт взаимозачета",
                             QLatin1StringView("@Doc_ActCL")};
const DocStoreKind VatInvoice{3,
                              1,
                              QLatin1StringView("id_AF"),
                              QLatin1StringView("id_AF"),
                              QLatin1StringView("id_AFWare"),
                              "Счет-фактура",
                              QLatin1StringView("@Doc_AF")};
const DocStoreKind CompletionAct{4,
                                 3,
                                 QLatin1StringView("id_FinalAct"),
                                 QLatin1StringView("id_FinalAct"),
                                 QLatin1StringView("id_FinalActWare"),
                                 "Акт",
                                 QLatin1StringView("@Doc_FinalAct")};
// The header key field is spelled id_invoice while the key parameter is id_Invoice; in the other
// eight kinds the two strings are equal.
const DocStoreKind Invoice{5,
                           4,
                           QLatin1StringView("id_Invoice"),
                           QLatin1StringView("id_invoice"),
                           QLatin1StringView("id_InvoiceWare"),
                           "Накладная",
                           QLatin1StringView("@Doc_Invoice")};
const DocStoreKind CashReceipt{6,
                               5,
                               QLatin1StringView("id_Pay_In"),
                               QLatin1StringView("id_Pay_In"),
                               QLatin1StringView(),
                               "Приходный ордер",
                               QLatin1StringView("@Doc_Pay_In")};
const DocStoreKind PowerOfAttorney{7,
                                   6,
                                   QLatin1StringView("id_Warrant"),
                                   QLatin1StringView("id_Warrant"),
                                   QLatin1StringView("id_WarrantWare"),
                                   "Доверенность",
                                   QLatin1StringView("@Doc_Warrant")};
const DocStoreKind ConsignmentNote{8,
                                   7,
                                   QLatin1StringView("id_WBill"),
                                   QLatin1StringView("id_WBill"),
                                   QLatin1StringView("id_WBillWare"),
                                   "ТТН",
                                   QLatin1StringView("@Doc_WBill")};
// The numbering codes skip 8, so ofNumberingCode(8) answers nullptr although type 8 exists.
const DocStoreKind WarehouseOrder{9,
                                  9,
                                  QLatin1StringView("id_WHOrd"),
                                  QLatin1StringView("id_WHOrd"),
                                  QLatin1StringView("id_WHOrdWare"),
                                  "Заявка на склад",
                                  QLatin1StringView("@Doc_WHOrd")};

const QVector<const DocStoreKind*>& all() {
    // Only addresses are stored, and the list is built on the first call, so it does not depend on
    // the order in which global objects are initialised.
    static const QVector<const DocStoreKind*> kinds{
        &Bill,        &OffsetAct,       &VatInvoice,      &CompletionAct, &Invoice,
        &CashReceipt, &PowerOfAttorney, &ConsignmentNote, &WarehouseOrder};
    return kinds;
}

const DocStoreKind* ofType(qint64 type) {
    for (const DocStoreKind* k : all())
        if (k->type == type)
            return k;
    return nullptr;
}

const DocStoreKind* ofNumberingCode(qint64 code) {
    for (const DocStoreKind* k : all())
        if (k->numberingCode == code)
            return k;
    return nullptr;
}

} // namespace dockind

namespace {

// A number the client typed never grows past what a 64-bit counter holds: longer digit strings are not
// counted as numbers, so the next number cannot overflow.
constexpr int CountedNumberDigits = 18;

const QString DocNumColumn = QStringLiteral("Doc_Num");

// Shared wording for refusals, so that the header checks and the line check name a document in the
// same way.
QString docRef(qint64 id) {
    return QStringLiteral("Документ с кодом %1").arg(id);
}

// A sent id: a positive whole number, or nullopt for none (Null, <= 0).
std::optional<qint64> sentId(const Value& v, const QString& what) {
    // An argument left out and an explicit Null both mean none. A zero or negative number ends up
    // the same below, so callers need to test only one condition.
    if (v.isNull() || v.isUnassigned())
        return std::nullopt;
    const qint64 id = SentNumber::whole(v, what);
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Looks for the exact text within one kind and one business, so the same number may exist in
// another kind or another business. It needs no exception for the document being saved, because
// save() asks only before inserting a new one.
bool numberTaken(Session& s, int type, qint64 business, const QString& number) {
    return !s.db()
                .scalar(QStringLiteral("SELECT 1 FROM Doc_Doc WHERE id_business = ? AND DocType = ? "
                                       "AND Doc_Num = ? LIMIT 1"),
                        {business, type, number})
                .isNull();
}

} // namespace

// Resolves the business first and checks the right last, because the right depends on the
// business. The id decides the branch: a positive one loads the stored row, anything else takes
// the business from the operation and leaves t.id at -1, which save() later reads as "insert".
std::optional<DocTarget> DocStore::target(Session& s, const DocStoreKind& kind, const Value& id,
                                          const Value& oper, const QString& method) {
    DocTarget t;
    const std::optional<qint64> doc = sentId(id, fault::argument(1, method));
    const std::optional<qint64> op = sentId(oper, QStringLiteral("операция документа"));
    if (doc) {
        const QVector<Row> rows = s.db().query(
            QStringLiteral("SELECT DocType, id_business, id_Oper FROM Doc_Doc WHERE id_Doc = ?"), {*doc});
        if (rows.isEmpty())
            throw ServerFault(QStringLiteral("%1 не существует").arg(docRef(*doc)));
        // Ids are shared by all kinds in Doc_Doc, so an id that exists may still belong to another
        // kind. Without this test a save method of one kind could overwrite the header of another.
        if (rows.first()[0].toInt() != kind.type)
            throw ServerFault(
                QStringLiteral("%1 — не «%2»").arg(docRef(*doc), QString::fromUtf8(kind.listName)));
        t.id = *doc;
        t.business = rows.first()[1].toInt();
        // A document without an operation is held as 0. Since sentId() yields only positive ids,
        // any operation sent with such a document differs from 0 and is refused. When no operation
        // is sent the comparison is skipped, and the right is still checked in the document's own
        // business.
        t.oper = rows.first()[2].isNull() ? 0 : rows.first()[2].toInt();
        // The session judged the right in the business of the operation sent: it must be the document's own.
        if (op && *op != t.oper)
            throw ServerFault(QStringLiteral("%1 относится к другой операции").arg(docRef(*doc)));
    } else {
        // A new document has no row to take a business from, so the operation is mandatory here,
        // unlike for an existing one.
        if (!op)
            throw ServerFault(QStringLiteral("Не указана операция документа"));
        const Value business =
            s.db().scalar(QStringLiteral("SELECT id_business FROM op_Oper2 WHERE id_Oper = ?"), {*op});
        if (business.isNull())
            throw ServerFault(fault::noSuchRow(QStringLiteral("Операция"), *op));
        t.oper = *op;
        t.business = business.toInt();
    }
    // Lacking the right is an ordinary answer and not an exception: saveArgs() and savePacked()
    // turn this nullopt into -1.
    if (!RightsGuard::requireRight(s, {Right}, Value(t.business)))
        return std::nullopt;
    return t;
}

// An unassigned creator means the argument was not sent, so there is nothing to compare. The value
// is only checked and never stored from here: save() writes the session user for a new document.
void DocStore::checkCreator(Session& s, const Value& creator) {
    if (!creator.isUnassigned())
        s.checkUserArg(creator);
}

Value DocStore::orgOf(Session& s, const DocTarget& t, const Value& org) {
    const std::optional<qint64> id = sentId(org, QStringLiteral("организация документа"));
    if (!id)
        return Value();
    const Value b =
        s.db().scalar(QStringLiteral("SELECT id_business FROM Doc_Org WHERE id_Doc_Org = ?"), {*id});
    if (b.isNull())
        throw ServerFault(fault::noSuchRow(QStringLiteral("Организация"), *id));
    // The comparison uses the business that target() resolved, so target() must have run first. It
    // keeps a document from pointing at an organisation of another business.
    if (b.toInt() != t.business)
        throw ServerFault(fault::rowOfOtherBusiness(QStringLiteral("Организация"), *id));
    return Value(*id);
}

Value DocStore::currencyOf(Session& s, const DocTarget& t, const Value& currency) {
    const std::optional<qint64> id = sentId(currency, QStringLiteral("валюта документа"));
    if (!id)
        return Value();
    // Reads a row and not a scalar, because a Null id_Bsn has a meaning of its own: the currency
    // is shared by all businesses. With a scalar, that Null would look the same as a currency that
    // does not exist.
    const QVector<Row> rows =
        s.db().query(QStringLiteral("SELECT id_Bsn FROM Crn_Currency WHERE Id_Currency = ?"), {*id});
    if (rows.isEmpty())
        throw ServerFault(fault::noSuchRow(QStringLiteral("Валюта"), *id));
    const Value b = rows.first()[0];
    if (!b.isNull() && b.toInt() != t.business)
        throw ServerFault(fault::rowOfOtherBusiness(QStringLiteral("Валюта"), *id));
    return Value(*id);
}

// Null and unassigned become Null whatever the conversion; after that each conversion decides for
// itself what counts as empty. The text what is used only to name the value in a refusal.
Value DocStore::stored(const DocColumn& c, const Value& v, const QString& what) {
    if (v.isNull() || v.isUnassigned())
        return Value();
    switch (c.conv) {
    case DocConv::Text:
        return arg::textOrNull(v, c.size);
    case DocConv::Date:
        return arg::date(v, what);
    case DocConv::Whole: {
        // A blank string is an empty field, not a malformed number, so it is stored as Null before
        // the number reader sees it.
        if (v.kind() == Value::Kind::String && v.toString().trimmed().isEmpty())
            return Value();
        return Value(SentNumber::whole(v, what));
    }
    case DocConv::Money: {
        // A Currency value already counts ten-thousandths, so its units are stored unchanged.
        // Scaling them again would make the sum 10000 times too large.
        if (v.kind() == Value::Kind::Currency)
            return Value(v.asCurrency().units);
        // Text is read as money directly, without passing through a double, so its decimals are
        // not subject to binary rounding here. Empty text gives Null, and anything else that is
        // not a number is refused.
        if (v.kind() == Value::Kind::String) {
            Currency m;
            const SentNumber::Status st = SentNumber::readMoney(v.toString(), &m);
            if (st == SentNumber::Status::Empty)
                return Value();
            if (st != SentNumber::Status::Number)
                throw ServerFault(QStringLiteral("%1: нужна сумма, получено \"%2\"")
                                      .arg(what, SentNumber::shown(v.toString())));
            return Value(m.units);
        }
        double x = 0;
        // The limit keeps the scaled value inside 64 bits: 9e14 * 10000 is 9e18, just under the
        // largest qint64 of about 9.22e18.
        if (SentNumber::floatOf(v, &x) != SentNumber::Status::Number || std::fabs(x) > 9e14)
            throw ServerFault(QStringLiteral("%1: нужна сумма, получено \"%2\"")
                                  .arg(what, SentNumber::shown(v.toString())));
        // Stores ten-thousandths, so 12.5 becomes 125000. Rounding is needed because a product may
        // land slightly below the whole number, and a plain cast would then lose one unit.
        return Value(static_cast<qint64>(std::llround(x * 10000)));
    }
    }
    return Value();
}

// The int in each pair is the zero-based argument index, while refusals count arguments from 1. An
// index past the end of args reads as a default value and is stored as Null, so a shorter call
// does not fail here.
DocValues DocStore::fromArgs(const QVector<std::pair<int, DocColumn>>& cols, const QVector<Value>& args,
                             const QString& method) {
    DocValues out;
    out.reserve(cols.size());
    for (const auto& [at, c] : cols)
        out.append(
            {QString::fromLatin1(c.column), stored(c, args.value(at), fault::argument(at + 1, method))});
    return out;
}

// Runs target(), the creator check, the conversions and save() in that order, so a user without
// the right gets -1 before any other argument is looked at. Unlike the column arguments, argument
// 0 and the positions named in spec are indexed directly and must exist in a.
Value DocStore::saveArgs(Session& s, QVector<Value>& a, const DocStoreKind& kind, const QString& method,
                         const DocSaveArgs& spec) {
    const std::optional<DocTarget> t = target(s, kind, a[0], a[spec.oper], method);
    if (!t)
        return Value(-1);
    checkCreator(s, a[spec.creator]);
    DocValues values = fromArgs(spec.columns, a, method);
    if (spec.org >= 0)
        values.append({QStringLiteral("id_Doc_Org"), orgOf(s, *t, a[spec.org])});
    if (spec.currency >= 0)
        values.append({QStringLiteral("id_DocCur"), currencyOf(s, *t, a[spec.currency])});
    // Remembers where the number was sent so that a replacement can go back to the same place. It
    // stays -1 for a method that sends no number, and then nothing is written back.
    int numberArg = -1;
    for (const auto& [at, c] : spec.columns)
        if (DocNumColumn == QLatin1String(c.column))
            numberArg = at;
    Value number;
    const qint64 id = save(s, kind, *t, values, &number);
    // save() fills number only when it handed out a new one, so a number kept as sent leaves the
    // caller's argument untouched.
    if (numberArg >= 0 && !number.isNull())
        a[numberArg] = number;
    a[0] = Value(id);
    return Value(id);
}

Value DocStore::savePacked(Session& s, QVector<Value>& a, const DocStoreKind& kind, const QString& method,
                           const PackedLayout& layout,
                           std::map<QString, Value> (*unpack)(const Value& packed)) {
    // Unpacking comes first because the operation, which target() needs, travels inside the
    // record.
    const std::map<QString, Value> record = unpack(a[1]);
    // A name the record does not hold reads as Null, so a layout lacking, say, a creator or a
    // currency behaves as if none had been sent.
    const auto field = [&record](const char* name) {
        const auto it = record.find(QString::fromLatin1(name));
        return it == record.end() ? Value() : it->second;
    };
    const std::optional<DocTarget> t = target(s, kind, a[0], field("id_Oper"), method);
    if (!t)
        return Value(-1);
    checkCreator(s, field("id_UserCreator"));
    DocValues values;
    for (const PackedField& f : layout.fields()) {
        // The id_ fields are left out of the plain copy: organisation and currency are added below
        // after their checks, while operation and creator are set by save(). Copying them here as
        // well would name the same column twice in one statement.
        if (!f.name || QLatin1String(f.name).startsWith(QLatin1String("id_")))
            continue;
        const QString name = QString::fromLatin1(f.name);
        const QString what = QStringLiteral("поле «%1» записи метода «%2»").arg(name, method);
        // A short string stays text, cut to its capacity. For other slots the field name decides:
        // VAT is money and goes to the column VAT_m4, a name ending in Date, such as Doc_Date, is
        // a date, and the rest are whole numbers. A new field that is neither text nor a whole
        // number therefore needs a matching name or a case of its own here.
        DocColumn c{f.name, DocConv::Text, f.capacity};
        if (f.slot != PackedField::Slot::ShortString)
            c.conv = name == QLatin1String("VAT")           ? DocConv::Money
                     : name.endsWith(QLatin1String("Date")) ? DocConv::Date
                                                            : DocConv::Whole;
        values.append(
            {c.conv == DocConv::Money ? name + QStringLiteral("_m4") : name, stored(c, field(f.name), what)});
    }
    values.append({QStringLiteral("id_Doc_Org"), orgOf(s, *t, a[2])});
    values.append({QStringLiteral("id_DocCur"), currencyOf(s, *t, field("id_DocCur"))});
    Value number;
    const qint64 id = save(s, kind, *t, values, &number);
    if (!number.isNull()) {
        // Works on a copy of the record cut to the layout's size, changes only the number in it
        // and packs it again, so the other fields return to the caller as they were sent.
        QByteArray bytes = a[1].asBytes().left(layout.size());
        layout.set(bytes, DocNumColumn, number);
        a[1] = PackedLayout::pack(bytes);
    }
    a[0] = Value(id);
    return Value(id);
}

// Counts only numbers made entirely of digits and compares them by value, not as text. With "7",
// "0012" and "A-15" stored, the letters drop out, the maximum is 12 and the answer is "13". Gaps
// are not filled, and a business with no counted number of this kind starts at "1".
QString DocStore::nextNumber(Session& s, int type, qint64 business) {
    // The digits' limit is written into the text, not bound: only then does the condition match that of
    // the index of counted numbers (migration 0039), which answers by one seek.
    const Value top = s.db().scalar(
        QStringLiteral(
            "SELECT MAX(CAST(Doc_Num AS INTEGER)) FROM Doc_Doc WHERE id_business = ? AND DocType = ? "
            "AND Doc_Num <> '' AND Doc_Num NOT GLOB '*[^0-9]*' AND length(Doc_Num) <= %1")
            .arg(CountedNumberDigits),
        {business, type});
    return QString::number((top.isNull() ? 0 : top.toInt()) + 1);
}

// Takes values by copy because it replaces the number and appends columns of its own. The caller
// must have obtained t from target(), since neither the kind of an existing row nor the right is
// tested again.
qint64 DocStore::save(Session& s, const DocStoreKind& kind, const DocTarget& t, DocValues values,
                      Value* number) {
    if (t.id < 0) {
        // Numbers are handed out inside the write, which the write gate serialises: two users saving new
        // documents at once see each other's numbers, so neither keeps one the other took.
        for (auto& [column, value] : values) {
            if (column != DocNumColumn)
                continue;
            const QString typed = value.isNull() ? QString() : value.toString();
            // A blank number short-circuits the lookup. If "12" is sent but held by another
            // document, and the highest counted number is 14, the document gets "15" and the
            // caller learns of it through number.
            if (typed.isEmpty() || numberTaken(s, kind.type, t.business, typed)) {
                value = Value(nextNumber(s, kind.type, t.business));
                if (number)
                    *number = value;
            }
        }
        // These columns are set only on insert, so a later update leaves kind, operation,
        // business, creator and creation moment alone. They must not also appear in the values
        // passed in, or the INSERT would name a column twice.
        values.append({QStringLiteral("DocType"), Value(kind.type)});
        values.append({QStringLiteral("id_Oper"), t.oper > 0 ? Value(t.oper) : Value()});
        values.append({QStringLiteral("id_business"), Value(t.business)});
        values.append({QStringLiteral("id_UserCreator"), Value(s.userId())});
        values.append({QStringLiteral("Doc_DateCreate"), Value(DateTime::now().ms)});
        QStringList columns;
        QStringList marks;
        // Column names go into the SQL text while values are bound, so names have to come from the
        // program's own column lists and never from sent data. Names and marks are built in the
        // order of values, which the binding loop relies on.
        for (const auto& v : values) {
            columns << v.first;
            marks << QStringLiteral("?");
        }
        Statement st =
            s.db().prepare(QStringLiteral("INSERT INTO Doc_Doc (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i].second);
        st.exec();
        return s.db().lastInsertId();
    }
    QStringList sets;
    for (const auto& v : values)
        sets << v.first + QStringLiteral(" = ?");
    // The counter moves on with every header update. It takes no parameter, so the positions of
    // the bound values are not shifted, and it keeps the SET list valid even when values is empty.
    sets << QStringLiteral("ver = ver + 1");
    Statement st = s.db().prepare(
        QStringLiteral("UPDATE Doc_Doc SET %1 WHERE id_Doc = ?").arg(sets.join(QStringLiteral(", "))));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i].second);
    // The id follows the column values: with three columns they take positions 1 to 3 and the id
    // takes 4.
    st.bind(values.size() + 1, Value(t.id));
    st.exec();
    return t.id;
}

// The given name serves both as the field the client sees and as the column of d, so this helper
// fits only where the two are equal.
DocHeaderField DocStore::text(const char* name, int size) {
    return {{QString::fromLatin1(name), FieldType::String, size}, QStringLiteral("d.") + QLatin1String(name)};
}

DocHeaderField DocStore::whole(const char* name) {
    return {{QString::fromLatin1(name), FieldType::Integer}, QStringLiteral("d.") + QLatin1String(name)};
}

DocHeaderField DocStore::money(const char* name) {
    // Two decimals, as the documents show and print their sums and rates.
    return {{QString::fromLatin1(name), FieldType::Currency, 2},
            QStringLiteral("d.") + QLatin1String(name) + QStringLiteral("_m4")};
}

DocHeaderField DocStore::rate(const char* name) {
    return {{QString::fromLatin1(name), FieldType::Currency, 2},
            QStringLiteral("d.") + QLatin1String(name) + QStringLiteral("_m4")};
}

DocHeaderField DocStore::date(const char* name) {
    return {{QString::fromLatin1(name), FieldType::DateTime}, QStringLiteral("d.") + QLatin1String(name)};
}

// The key is published under the kind's own name but always read from d.id_Doc, so each kind keeps
// its own key field over the shared table.
QVector<DocHeaderField> DocStore::commonFields(const DocStoreKind& kind) {
    return {{{QString(kind.headerKey), FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
             QStringLiteral("d.id_Doc")},
            whole("id_Oper"),
            whole("id_business"),
            whole("id_UserCreator"),
            whole("id_Doc_Org"),
            whole("id_DocCur"),
            date("Doc_DateCreate"),
            {{QStringLiteral("Disabled"), FieldType::Boolean}, QStringLiteral("d.Disabled")},
            text("Doc_Num", 50),
            date("Doc_Date")};
}

// These fields come from a left join and are Null when the document has no currency. Def tells
// whether the document's currency is the one set for its business: the first CASE branch keeps "no
// currency" apart from "another currency", and a business with no currency set gives 0.
QVector<DocHeaderField> DocStore::currencyFields(int nameSize) {
    return {{{QStringLiteral("DocCurName"), FieldType::String, nameSize}, QStringLiteral("c.ShortName")},
            {{QStringLiteral("DocCurPartName"), FieldType::String, 50}, QStringLiteral("c.DocCurPartName")},
            {{QStringLiteral("id_DocCur_1"), FieldType::Integer}, QStringLiteral("c.Id_Currency")},
            {{QStringLiteral("Def"), FieldType::Boolean},
             QStringLiteral("CASE WHEN c.Id_Currency IS NULL THEN NULL "
                            "WHEN c.Id_Currency = b.Id_Currency THEN 1 ELSE 0 END")},
            {{QStringLiteral("NumberCode"), FieldType::String, 3}, QStringLiteral("c.NumberCode")}};
}

// Field descriptions and SQL expressions are collected in the same order, so each result column
// lines up with its field. For Bill the condition becomes d.id_Doc = :id_Account AND d.DocType =
// 1, which gives no row for an id of another kind. The expressions must not contain a percent sign
// followed by a digit, because a later arg() call would take it for a placeholder.
ProviderDef DocStore::headerProvider(const QLatin1StringView& name, const DocStoreKind& kind,
                                     const QVector<DocHeaderField>& fields) {
    QVector<SqlField> sqlFields;
    QStringList exprs;
    for (const DocHeaderField& f : fields) {
        sqlFields.append(f.field);
        exprs << f.expr;
    }
    ProviderDef def = sqlProvider(
        QString(name), sqlFields,
        QStringLiteral("SELECT %1 FROM Doc_Doc d LEFT JOIN Crn_Currency c ON c.Id_Currency = d.id_DocCur "
                       "LEFT JOIN Bsn_Business b ON b.id_business = d.id_business "
                       "WHERE d.id_Doc = :%2 AND d.DocType = %3")
            .arg(exprs.join(QStringLiteral(", ")), QString(kind.key))
            .arg(kind.type));
    // The right is judged in the business of the row the key parameter points to, so the client
    // does not state a business when opening a header.
    def.openAccess =
        Access::read({Right}, BusinessOf::paramRow(QStringLiteral("@") + QString(kind.key),
                                                   QStringLiteral("Doc_Doc"), QStringLiteral("id_Doc")));
    return def;
}

// Needs a kind with a line key; OffsetAct and CashReceipt have an empty one, which would give a
// key field without a name. One list of line fields feeds the SELECT, the packet fields and the
// writable set, so a field added there is both read and written.
ProviderDef DocStore::linesProvider(const QLatin1StringView& name, const DocStoreKind& kind,
                                    const QVector<SqlField>& lineFields) {
    const QString key(kind.key);
    const QString lineKey(kind.lineKey);
    QVector<SqlField> fields{{lineKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                             {key, FieldType::Integer, 0, FieldParent}};
    QStringList exprs{QStringLiteral("w.id_DocWare"), QStringLiteral("w.id_Doc")};
    QStringList writable;
    for (SqlField f : lineFields) {
        // Flags the caller set are dropped, so the line key added above stays the only key and the
        // document key the only parent field.
        f.flags = 0;
        fields.append(f);
        writable << f.name;
        // Money is read from the column with the _m4 suffix: SummWare comes from w.SummWare_m4.
        // The column map of the packet spec below repeats this rule for writing, and the two must
        // change together.
        exprs << (f.type == FieldType::Currency ? QStringLiteral("w.%1_m4").arg(f.name)
                                                : QStringLiteral("w.") + f.name);
    }
    // The join on the kind hides the lines of a document of another type, even when its id is
    // passed. Ordering by id_DocWare gives the lines a fixed sequence.
    ProviderDef def =
        sqlProvider(QString(name), fields,
                    QStringLiteral("SELECT %1 FROM Doc_Ware w JOIN Doc_Doc d ON d.id_Doc = w.id_Doc "
                                   "AND d.DocType = %2 WHERE w.id_Doc = :%3 ORDER BY w.id_DocWare")
                        .arg(exprs.join(QStringLiteral(", ")))
                        .arg(kind.type)
                        .arg(key));
    def.openAccess =
        Access::read({Right}, BusinessOf::paramRow(QStringLiteral("@") + key, QStringLiteral("Doc_Doc"),
                                                   QStringLiteral("id_Doc")));

    PacketSpec spec;
    spec.table = QStringLiteral("Doc_Ware");
    spec.fields = fields;
    spec.keyFields = {lineKey};
    spec.stampField = key;
    // The line key and the document key are absent from the writable list, so a change packet
    // cannot renumber a line through an ordinary field.
    spec.writable = writable;
    // Maps the fields whose names differ from their Doc_Ware columns. The keys carry names of the
    // kind, while the table has the same two columns for every kind.
    spec.columns = {{lineKey, QStringLiteral("id_DocWare")}, {key, QStringLiteral("id_Doc")}};
    for (const SqlField& f : lineFields)
        if (f.type == FieldType::Currency)
            spec.columns.insert(f.name, f.name + QStringLiteral("_m4"));
    // The check is stored in the spec and runs long after this function has returned, so it
    // captures copies and not the parameters by reference.
    const int type = kind.type;
    const QString kindName = QString::fromUtf8(kind.listName);
    // A line names the document it belongs to: one of another kind, whatever its business, is refused as
    // well as one of a business where the user may not keep documents.
    spec.checkParent = [type, kindName](Session& s, const Value& stamp) {
        const QVector<Row> rows = s.db().query(
            QStringLiteral("SELECT DocType, id_business FROM Doc_Doc WHERE id_Doc = ?"), {stamp.toInt()});
        if (rows.isEmpty())
            throw ServerFault(QStringLiteral("%1 не существует").arg(docRef(stamp.toInt())));
        if (rows.first()[0].toInt() != type)
            throw ServerFault(QStringLiteral("%1 — не «%2»").arg(docRef(stamp.toInt()), kindName));
        // The business comes from the parent document's row and not from the packet, so the right
        // is tested where the line will actually be stored.
        if (!RightsGuard::requireRight(s, {Right}, rows.first()[1]))
            throw ServerFault(QStringLiteral("Нет прав на изменение документа %1").arg(stamp.toInt()));
    };
    def.apply = packetWriter(spec);
    // Write access is declared through the stamp, the document key each packet carries. It finds
    // the business but does not look at the kind, which is why checkParent is needed as well.
    def.applyAccess =
        Access::write({Right}, BusinessOf::stamp(key, QStringLiteral("Doc_Doc"), QStringLiteral("id_Doc")));
    return def;
}

Access DocStore::saveAccess(int operArg) {
    // A new document has no row yet: its operation's business is the one the right is checked in, and the
    // handler holds an existing document to its own operation.
    return Access::write({Right},
                         BusinessOf::row(operArg, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
        .refusedWith(Value(-1));
}

// The refusal answers -1, the same value the save methods return when target() finds no right, so
// a caller handles both in one way.
Access DocStore::saveAccessOfDocument() {
    return Access::write({Right}, BusinessOf::row(0, QStringLiteral("Doc_Doc"), QStringLiteral("id_Doc")))
        .refusedWith(Value(-1));
}

} // namespace ravel::server
