/*
 * Loads rows of an imported report into sessions and shows how the load went. A client opens a
 * session first, then sends movements, stock counts and sales carrying its id; the three handlers
 * fill the same Item and pass it to one routine, which resolves names against the business's
 * catalogs and stores the row with an event code and a comment. Rows that fail a lookup are stored
 * too, with their original texts. Two providers then read the session back: one totals the taken
 * rows beside the figures of the file, the other lists the rows that were not taken.
 */
#include "server/main/DChSessions.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/ArgValue.h"
#include "server/main/OperRecord.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

#include <QRegularExpression>
#include <cmath>

namespace ravel::server {

namespace {

// Row handlers also answer a negated event code, so no event may be numbered 10, or the client
// could not tell the two apart.
constexpr int Refused = -10; // no such session in the business

// "Getid_Session" (business, revision, caption): the new session's id.
Value newSession(Session& s, QVector<Value>& a) {
    // The owner is taken from the server session, not from the arguments, so a caller can't open a
    // session in another user's name.
    s.db().execute(
        QStringLiteral("INSERT INTO SH_Session (id_business, IsRevision, Caption, DateCreate, id_User) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {arg::idOrNull(a[0]), arg::flag(a[1]) ? 1 : 0, arg::textOrNull(a[2], 255), DateTime::now().ms,
         s.userId()});
    // The client passes this id back as the session argument of every row it loads.
    return s.db().lastInsertId();
}

// The report prints its warehouses as "Склад: Кухня"; the catalog knows "Кухня".
QString warehouseName(const QString& text) {
    static const QRegularExpression prefix(QStringLiteral("^\\s*склад\\s*:?\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Works on a copy because remove edits in place. A text of just "Склад:" leaves an empty name,
    // which find answers with Null.
    return QString(text).remove(prefix).trimmed();
}

// Reads an amount that may come as a number or as report text: "1 234,5" loses its space, gets a
// point and gives 1234.5. False for Null, blank text, text that doesn't parse and values that
// aren't finite; *out is written even then, so callers must go by the result.
bool readAmount(const Value& v, double* out) {
    if (v.kind() == Value::Kind::String) {
        QString t = v.toString().trimmed();
        t.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
        bool ok = false;
        *out = t.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    *out = v.toDouble();
    return !v.isNull() && std::isfinite(*out);
}

// One report row on its way to SH_Item. Each handler fills just the columns its report has; a text
// left empty means "not given" and makes keep skip that lookup instead of reporting a miss.
struct Item {
    int kind = 0;
    qint64 business = 0;
    // Null when the row belongs to no session.
    Value session;
    int mode = 0;
    QString wh, goods, goodsCode, ca, groupName, groupCode, operText, docText, colB, colC, colG, measure;
    // The amount as it was sent, stored beside the number and quoted in the message when it can't
    // be read.
    QString amountText;
    double amount = 0;
    bool amountRead = true;
    Value price, price2, date;
};

// Looks a name up in one catalog of the business, comparing folded spellings; Null when the name
// is blank or unknown. Among duplicates an enabled entry wins over a disabled one, then the lowest
// id, so repeated loads resolve alike. Table and key are spliced into the SQL text, so they must
// be constants of the code; the name itself is bound.
Value find(Database& db, const QString& table, const QString& key, qint64 business, const QString& name) {
    if (name.trimmed().isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = fold(?) "
                                    "ORDER BY Disabled, %1 LIMIT 1")
                         .arg(key, table),
                     {business, name.trimmed()});
}

Value findGoods(Database& db, qint64 business, const QString& name, const QString& code) {
    // The name decides; the code is tried only when the name finds nothing, so a row whose name
    // and code point at different wares gets the ware of the name.
    Value id = find(db, QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), business, name);
    if (id.isNull() && !code.trimmed().isEmpty())
        id = db.scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE id_business = ? AND DocArt = ? "
                                      "ORDER BY Disabled, id_Goods LIMIT 1"),
                       {business, code.trimmed()});
    return id;
}

// Money is stored as an integer of ten-thousandths: 12.5 becomes 125000. Null stays Null, which
// keeps "no price" apart from a price of zero.
Value price(const Value& v) {
    return v.isNull() ? Value() : Value(std::llround(v.toDouble() * 10000.0));
}

// Keeps the row with what was found for it; the answer is its id when it was taken, else the event negated.
Value keep(Session& s, const Item& it) {
    Database& db = s.db();
    // The session id comes from the client, so it must belong to the business the access check was
    // made for; otherwise rows could be added to another business's session. Nothing is stored on
    // refusal. A row without a session skips this test.
    if (!it.session.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM SH_Session WHERE id_Session = ? AND id_business = ?"),
                  {it.session, it.business})
                .toInt() == 0)
        return Refused;
    Value wh, goods, ca;
    int event = DChSessions::Taken;
    QString comment = QStringLiteral("Загружено");
    // An unreadable amount ends the matching early: the row is stored with no ids and the sent
    // text in its comment.
    if (!it.amountRead) {
        event = DChSessions::BadAmount;
        comment = QStringLiteral("Количество «%1» не число").arg(it.amountText);
    } else {
        goods = findGoods(db, it.business, it.goods, it.goodsCode);
        if (!it.wh.isEmpty())
            wh = find(db, QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"), it.business,
                      warehouseName(it.wh));
        if (!it.ca.isEmpty()) {
            ca = find(db, QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"), it.business,
                      it.ca);
            // A movement's other side is a counterparty or one of the firm's own warehouses.
            if (ca.isNull() && it.wh.isEmpty())
                wh = find(db, QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"), it.business,
                          warehouseName(it.ca));
        }
        // One event fits in a row, so the first miss in this order is reported: with both ware and
        // warehouse unknown the answer is NoGoods. Whatever else was found is still stored.
        if (goods.isNull()) {
            event = DChSessions::NoGoods;
            comment = QStringLiteral("Товар «%1» не найден в справочнике").arg(it.goods);
        } else if (!it.wh.isEmpty() && wh.isNull()) {
            event = DChSessions::NoWarehouse;
            // Either match will do, since the fallback above puts a warehouse found under the
            // counterparty's name into wh.
            comment = QStringLiteral("Склад «%1» не найден в справочнике").arg(warehouseName(it.wh));
        } else if (!it.ca.isEmpty() && ca.isNull() && wh.isNull()) {
            event = DChSessions::NoCounterparty;
            comment = QStringLiteral("Контрагент или склад «%1» не найден в справочнике").arg(it.ca);
        }
    }
    // Values bind by position, so a new column must be added at the same place in both lists. An
    // unread amount goes in as Null rather than as the zero left in Item.
    db.execute(
        QStringLiteral(
            "INSERT INTO SH_Item (id_Session, ItemKind, Mode, id_WareHouse, id_Goods, id_ContrAgent, "
            "WHText, GoodsText, CAText, GroupName, OperText, DocText, Col_B, Col_C, Col_G, GoodsCode, "
            "GroupCode, MeasureText, AmountText, Amount, Price_m4, Price2_m4, DateOper, eventType, comment) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {it.session,
         it.kind,
         it.mode,
         wh,
         goods,
         ca,
         arg::cut(it.wh, 255),
         arg::cut(it.goods, 255),
         arg::cut(it.ca, 255),
         arg::cut(it.groupName, 255),
         arg::cut(it.operText, 255),
         arg::cut(it.docText, 255),
         arg::cut(it.colB, 255),
         arg::cut(it.colC, 255),
         arg::cut(it.colG, 255),
         arg::cut(it.goodsCode, 50),
         arg::cut(it.groupCode, 50),
         arg::cut(it.measure, 50),
         arg::cut(it.amountText, 50),
         it.amountRead ? Value(it.amount) : Value(),
         price(it.price),
         price(it.price2),
         it.date,
         event,
         arg::cut(comment, 255)});
    // The sign tells the client the outcome: a positive row id, or the negated event of a row that
    // was stored but not taken.
    return event == DChSessions::Taken ? Value(db.lastInsertId()) : Value(-event);
}

// Null, zero and negative ids all mean "no session".
Value sessionArg(const Value& v) {
    return v.isNull() || v.toInt() <= 0 ? Value() : Value(v.toInt());
}

// Gives milliseconds, or Null for no date. A value that isn't a DateTime is read as an OLE day
// number, whose fraction is the time of day: 45000.5 is noon of day 45000.
Value dateArg(const Value& v) {
    if (v.isNull())
        return {};
    if (v.kind() == Value::Kind::DateTime)
        return v.toDateTime().ms;
    return DateTime::fromOle(v.toDouble()).ms;
}

// "AddOper" (business, counterparty, group name, -, group code, operation, amount, price, date, session,
// document, mode): a movement of the group's ware.
Value addOper(Session& s, QVector<Value>& a) {
    Item it;
    it.kind = 1;
    it.business = a[0].toInt();
    it.ca = arg::text(a[1], 255);
    // The group name doubles as the ware's name, and below its code as the ware's code, so the
    // lookup runs on the group.
    it.goods = it.groupName = arg::text(a[2], 255);
    it.goodsCode = it.groupCode = arg::text(a[4], 50);
    it.operText = arg::text(a[5], 255);
    it.amountText = arg::text(a[6], 50);
    it.amountRead = readAmount(a[6], &it.amount);
    it.price = a[7];
    it.date = dateArg(a[8]);
    it.session = sessionArg(a[9]);
    it.docText = arg::text(a[10], 255);
    it.mode = a[11].toInt();
    return keep(s, it);
}

// "CI_WareCorrect" (business, warehouse, ware, code, measure, amount text, price or Null, day number,
// session, mode): a counted stock of a ware.
Value wareCorrect(Session& s, QVector<Value>& a) {
    // No counterparty is set here, so keep matches the ware and the warehouse alone.
    Item it;
    it.kind = 2;
    it.business = a[0].toInt();
    it.wh = arg::text(a[1], 255);
    it.goods = arg::text(a[2], 255);
    it.goodsCode = arg::text(a[3], 50);
    it.measure = arg::text(a[4], 50);
    it.amountText = arg::text(a[5], 50);
    it.amountRead = readAmount(a[5], &it.amount);
    it.price = a[6];
    it.date = dateArg(a[7]);
    it.session = sessionArg(a[8]);
    it.mode = a[9].toInt();
    return keep(s, it);
}

// "AddMov" (business, warehouse, Col_C, Col_B, Col_G, operation, amount text, price, second price, date,
// session, mode): a sale of a ware from a warehouse.
Value addMov(Session& s, QVector<Value>& a) {
    Item it;
    it.kind = 3;
    it.business = a[0].toInt();
    it.wh = arg::text(a[1], 255);
    // Col_C serves as the ware's name and Col_B as its code; both are also kept under their own
    // columns.
    it.goods = it.colC = arg::text(a[2], 255);
    it.goodsCode = it.colB = arg::text(a[3], 255);
    it.colG = arg::text(a[4], 255);
    it.operText = arg::text(a[5], 255);
    it.amountText = arg::text(a[6], 50);
    it.amountRead = readAmount(a[6], &it.amount);
    it.price = a[7];
    it.price2 = a[8];
    it.date = dateArg(a[9]);
    it.session = sessionArg(a[10]);
    it.mode = a[11].toInt();
    return keep(s, it);
}

// The kitchen's rows and the others', as the loads total them on the client.
const QString KitchenTest =
    QStringLiteral("fold(COALESCE(NULLIF(i.WHText, ''), i.CAText, '')) LIKE '%КУХНЯ%'");

// Gives two rows, the kitchen and the rest, with loaded totals beside those the client sent for
// the file. An aggregate without GROUP BY yields a row even for no items, so an empty side shows
// zeros. The kitchen test ends its COALESCE in '', so a row with no texts is not Null under NOT
// and falls into the rest.
ProviderDef comparison() {
    using T = FieldType;
    const QString taken = QStringLiteral("i.id_Session = :id_Session AND i.eventType = 0");
    // Amounts are scaled to ten-thousandths here, while prices already are: 2.5 at 125000 adds
    // 312500, that is 31.25. A row without a price counts in the amount but adds nothing to the
    // sum.
    const QString sums = QStringLiteral("CAST(ROUND(COALESCE(SUM(i.Amount), 0) * 10000) AS INTEGER), "
                                        "CAST(COALESCE(SUM(ROUND(i.Amount * i.Price_m4)), 0) AS INTEGER)");
    return sqlProvider(
        QString(names::provider::dsSelRep),
        {{"WHName", T::String, 255},
         {"TotalAmount", T::Currency},
         {"TotalSum", T::Currency},
         {"AmountFile", T::Currency},
         {"TotalFile", T::Currency}},
        QStringLiteral("SELECT 'Кухня', ") + sums +
            QStringLiteral(
                ", CAST(ROUND(COALESCE(:WH1_Amount, 0) * 10000) AS INTEGER), "
                "CAST(ROUND(COALESCE(:WH1_Summ, 0) * 10000) AS INTEGER) FROM SH_Item i "
                "JOIN SH_Session ss ON ss.id_Session = i.id_Session "
                "JOIN v_UserBsn ub ON ub.id_business = ss.id_business AND ub.id_User = :session_user "
                "WHERE ") +
            taken + QStringLiteral(" AND ") + KitchenTest +
            QStringLiteral(" "
                           "UNION ALL SELECT 'Прочие склады', ") +
            sums +
            QStringLiteral(
                ", CAST(ROUND(COALESCE(:WH2_Amount, 0) * 10000) AS INTEGER), "
                "CAST(ROUND(COALESCE(:WH2_Summ, 0) * 10000) AS INTEGER) FROM SH_Item i "
                "JOIN SH_Session ss ON ss.id_Session = i.id_Session "
                "JOIN v_UserBsn ub ON ub.id_business = ss.id_business AND ub.id_User = :session_user "
                "WHERE ") +
            taken + QStringLiteral(" AND NOT ") + KitchenTest);
}

// Lists the rows that were not taken, in the order they were loaded. Catalogs are joined with LEFT
// JOIN because a failed row often has no id to join by; its name then comes from the report's own
// text.
ProviderDef messages() {
    using T = FieldType;
    return sqlProvider(
        QString(names::provider::dspBCRep),
        {{"id_WareHouse", T::Integer},
         {"id_Goods", T::Integer},
         {"TotalAmount", T::Currency},
         {"TotalSum", T::Currency},
         {"id_Session", T::Integer},
         {"comment", T::String, 255},
         {"eventType", T::Integer},
         {"WHName", T::String, 50},
         {"GoodsName", T::String, 255},
         {"Name", T::String, 50}},
        QStringLiteral(
            "SELECT i.id_WareHouse, i.id_Goods, CAST(ROUND(COALESCE(i.Amount, 0) * 10000) AS INTEGER), "
            "CAST(ROUND(COALESCE(i.Amount, 0) * COALESCE(i.Price_m4, 0)) AS INTEGER), i.id_Session, "
            "i.comment, "
            "i.eventType, SUBSTR(COALESCE(w.Name, i.WHText, i.CAText), 1, 50), COALESCE(g.Name, "
            "i.GoodsText), "
            "SUBSTR(i.MeasureText, 1, 50) FROM SH_Item i "
            "JOIN SH_Session ss ON ss.id_Session = i.id_Session "
            "JOIN v_UserBsn ub ON ub.id_business = ss.id_business AND ub.id_User = :session_user "
            "LEFT JOIN WH_WareHouse w ON w.id_Warehouse = i.id_WareHouse "
            "LEFT JOIN PL_Goods g ON g.id_Goods = i.id_Goods "
            "WHERE i.id_Session = :id_Session AND i.eventType <> 0 ORDER BY i.id_Item"));
}

} // namespace

void DChSessions::registerIn(ServiceRegistry& reg) {
    // Argument 0 must stay the business in all four methods, as the right is checked against it. A
    // refusal here gives the same code as a foreign session.
    const Access write = OperRecord::access(BusinessOf::arg(0)).refusedWith(Refused);
    reg.addMethod({.name = names::method::Getid_Session,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = newSession,
                   .access = write});
    // Equal minimum and maximum counts let the handlers index their arguments without checking the
    // size.
    reg.addMethod(
        {.name = names::method::AddOper, .minArgs = 12, .maxArgs = 12, .handler = addOper, .access = write});
    reg.addMethod({.name = names::method::CI_WareCorrect,
                   .minArgs = 10,
                   .maxArgs = 10,
                   .handler = wareCorrect,
                   .access = write});
    reg.addMethod(
        {.name = names::method::AddMov, .minArgs = 12, .maxArgs = 12, .handler = addMov, .access = write});
    reg.addProvider(comparison());
    reg.addProvider(messages());
}

} // namespace ravel::server
