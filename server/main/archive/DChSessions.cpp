/*
 * Loads the rows of a warehouse report into an import session and reads back how the load went.
 * Each row, sent alone or in a batch, becomes an Item; keep() resolves its names to catalog ids,
 * makes an operation when the mode asks for one, and stores the row in SH_Item with the outcome,
 * so refused rows are kept as well. Found carries that outcome through the steps, and a Lookup
 * shares the caches, the operation writer and the insert statement across a request. Two providers
 * then report a session: totals of the taken rows, and the messages of the others.
 */
#include "server/main/archive/DChSessions.h"

#include "common/ImportPacks.h"
#include "common/Names.h"
#include "platform/data/RowPack.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/archive/ReportRowOper.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace ravel::server {

namespace {

constexpr int NoSession = -10; // no such session in the business

// "Getid_Session" (business, revision, caption): the new session's id.
Value newSession(Session& s, QVector<Value>& a) {
    // The creation time and the user come from the server, not from the caller.
    s.db().execute(
        QStringLiteral("INSERT INTO SH_Session (id_business, IsRevision, Caption, DateCreate, id_User) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {arg::idOrNull(a[0]), arg::flag(a[1]) ? 1 : 0, arg::textOrNull(a[2], 255), DateTime::now().ms,
         s.userId()});
    return s.db().lastInsertId();
}

// The report prints its warehouses as "Склад: Кухня"; the catalog knows "Кухня".
QString warehouseName(const QString& text) {
    // The pattern is anchored to the start, ignores case and treats the colon as optional, so
    // "склад Кухня" also gives "Кухня". A text holding only the prefix becomes empty, which find()
    // answers with Null.
    static const QRegularExpression prefix(QStringLiteral("^\\s*склад\\s*:?\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(prefix).trimmed();
}

// Returns whether the value is a usable number; out is written in either case, so callers must
// look at the result first.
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

// One row of any of the three loads: kind 1 is a movement, 2 a counted stock, 3 a sale. Each load
// fills only the fields its rows have, and the rest stay empty and are stored so.
struct Item {
    int kind = 0;
    qint64 business = 0;
    Value session;
    int mode = 0;
    QString wh, goods, goodsCode, ca, groupName, groupCode, operText, docText, colB, colC, colG, measure;
    // The amount as it was sent, kept beside the parsed number so that an unreadable one can be
    // quoted in the message and stored.
    QString amountText;
    double amount = 0;
    bool amountRead = true;
    Value price, price2, date;
};

// The table and key names are pasted into the SQL text, so they must be constants of the code;
// only the business and the name are bound. A blank name gives Null without a query, and among
// namesakes the order by Disabled and id fixes the choice.
Value find(Database& db, const QString& table, const QString& key, qint64 business, const QString& name) {
    if (name.trimmed().isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = fold(?) "
                                    "ORDER BY Disabled, %1 LIMIT 1")
                         .arg(key, table),
                     {business, name.trimmed()});
}

// The code is tried only when the name finds nothing, so a row whose name and code point to
// different wares goes by the name.
Value findSessionGoods(Database& db, qint64 business, const QString& name, const QString& code) {
    Value id = find(db, QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), business, name);
    if (id.isNull() && !code.trimmed().isEmpty())
        id = db.scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE id_business = ? AND DocArt = ? "
                                      "ORDER BY Disabled, id_Goods LIMIT 1"),
                       {business, code.trimmed()});
    return id;
}

// Names met in one request are looked up once each.
class Lookup {
public:
    // The cache keys do not contain the business, so a Lookup must serve one business only.
    Lookup(Session& s, qint64 business) : m_db(s.db()), m_business(business), m_writer(s, business) {}

    ReportRowOper& writer() { return m_writer; }
    Statement& itemInsert() {
        // Prepared when the first row is stored and reused afterwards; keep() resets it after each
        // row. The column order here is the order in which keep() binds.
        if (!m_itemInsert.isValid())
            m_itemInsert = m_db.prepare(QStringLiteral(
                "INSERT INTO SH_Item (id_Session, ItemKind, Mode, id_WareHouse, id_Goods, id_ContrAgent, "
                "id_Oper, WHText, GoodsText, CAText, GroupName, OperText, DocText, Col_B, Col_C, Col_G, "
                "GoodsCode, GroupCode, MeasureText, AmountText, Amount, Price_m4, Price2_m4, DateOper, "
                "eventType, comment) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        return m_itemInsert;
    }

    // The cache key is the text as printed, so the prefix is stripped only on a miss. Two
    // spellings of one warehouse take two entries with the same id.
    Value warehouse(const QString& text) {
        return cached(m_wh, text, [&](const QString& t) {
            return find(m_db, QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"), m_business,
                        warehouseName(t));
        });
    }
    Value counterparty(const QString& text) {
        return cached(m_ca, text, [&](const QString& t) {
            return find(m_db, QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"), m_business,
                        t);
        });
    }
    // The lookup needs both parts, so it captures them and ignores the joined key, which serves
    // only the cache.
    Value goods(const QString& name, const QString& code) {
        return cached(m_goods, name + QChar(0) + code,
                      [&](const QString&) { return findSessionGoods(m_db, m_business, name, code); });
    }

private:
    template <typename F> Value cached(QHash<QString, Value>& cache, const QString& key, F look) {
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
        // A Null result is cached too, so a name absent from the catalog costs one search and not
        // one for each row that repeats it.
        const Value v = look(key);
        cache.insert(key, v);
        return v;
    }

    Database& m_db;
    qint64 m_business;
    QHash<QString, Value> m_wh, m_ca, m_goods;
    ReportRowOper m_writer;
    Statement m_itemInsert;
};

// Null stays Null, so a missing price remains distinct from a price of zero; 12.5 becomes 125000.
Value price(const Value& v) {
    return v.isNull() ? Value() : Value(std::llround(v.toDouble() * 10000.0));
}

// The objects a row names, found by folded name in the session's business.
struct Found {
    // wh is the row's own warehouse and other is the second one of a transfer. The outcome starts
    // as taken, so later steps write it only when something goes wrong.
    Value wh, other, goods, ca;
    int event = DChSessions::Taken;
    QString comment = QStringLiteral("Загружено");
};

Found resolve(Lookup& look, const Item& it) {
    Found f;
    // An unreadable amount ends the work before any lookup, so such a row is stored without ids.
    if (!it.amountRead) {
        f.event = DChSessions::BadAmount;
        f.comment = QStringLiteral("Количество «%1» не число").arg(it.amountText);
        return f;
    }
    const auto warehouse = [&](const QString& text) {
        return text.trimmed().isEmpty() ? Value() : look.warehouse(text);
    };
    f.goods = look.goods(it.goods, it.goodsCode);
    if (!it.wh.isEmpty())
        f.wh = warehouse(it.wh);
    Value partyWh;
    if (!it.ca.isEmpty()) {
        // A counterparty of that name takes precedence; the warehouses are searched only when
        // there is none.
        f.ca = look.counterparty(it.ca);
        // A movement's other side is a counterparty or one of the firm's own warehouses.
        if (f.ca.isNull())
            partyWh = warehouse(it.ca);
    }
    if (it.kind == 1) {
        // The movement's own place is the warehouse its operation names, else the one its other side names;
        // both named make a transfer.
        f.wh = warehouse(it.operText);
        if (f.wh.isNull())
            f.wh = partyWh;
        else
            f.other = partyWh;
    }
    // The first failed test decides the event, so a row with an unknown ware and an unknown
    // warehouse reports the ware only.
    if (f.goods.isNull()) {
        f.event = DChSessions::NoGoods;
        f.comment = QStringLiteral("Товар «%1» не найден в справочнике").arg(it.goods);
    } else if (!it.wh.isEmpty() && f.wh.isNull()) {
        f.event = DChSessions::NoWarehouse;
        f.comment = QStringLiteral("Склад «%1» не найден в справочнике").arg(warehouseName(it.wh));
    } else if (!it.ca.isEmpty() && f.ca.isNull() && partyWh.isNull()) {
        f.event = DChSessions::NoCounterparty;
        f.comment = QStringLiteral("Контрагент или склад «%1» не найден в справочнике").arg(it.ca);
    } else if (it.kind == 1 && f.wh.isNull()) {
        f.event = DChSessions::NoWarehouse;
        f.comment =
            QStringLiteral("Склад строки не найден в справочнике: ни «%1», ни «%2»").arg(it.operText, it.ca);
    }
    return f;
}

// The operation of a taken row, unless the load only reconciles (mode 0). A row the stock rule or a closed
// day refuses is kept with the reason and leaves nothing else behind.
Value makeOperation(Session& s, const Item& it, Found& f, ReportRowOper& writer) {
    // Rows that already failed are not tried, and a refusal found further down changes the event
    // in f, so the caller must read f after this call.
    if (f.event != DChSessions::Taken || it.mode == 0)
        return {};
    Database& db = s.db();
    ReportRowOper::Spec spec;
    spec.session = it.session;
    spec.goods = f.goods;
    spec.warehouse = f.wh;
    spec.otherWarehouse = f.other;
    spec.counterparty = f.ca;
    spec.price = it.price.isNull() ? Value() : Value(it.price.toDouble());
    spec.doc = it.docText;
    // A date in the row wins. Without one the business is asked for the moment of a new operation,
    // and getting none means the day is closed.
    if (!it.date.isNull()) {
        spec.moment = it.date.toInt();
    } else if (const std::optional<qint64> now = Figures::newOperationMoment(db, Value(it.business))) {
        spec.moment = *now;
    } else {
        f.event = DChSessions::NotWritten;
        f.comment = QStringLiteral("Операционный день закрыт: операция не записана");
        return {};
    }
    switch (it.kind) {
    case 1:
        // The amount keeps the sign it has in the report, in contrast to a sale, which is negated
        // below: 5 sold become -5.
        spec.amount = it.amount;
        spec.comment = it.operText;
        break;
    case 2:
        // A revision states the counted stock, not a change, so the writer works out the amount to
        // post. It receives the spec, so the ware, warehouse and moment must be set before this
        // call; the counted figure itself goes into the comment.
        spec.amount = writer.correction(spec, it.amount);
        spec.comment = QStringLiteral("Ревизия: по ревизии %1")
                           .arg(WareStockRule::quantityText(db, f.goods.toInt(), it.amount));
        break;
    default:
        spec.amount = -it.amount;
        spec.sale = true;
        spec.comment = it.operText;
        break;
    }
    // The writer judges the row before it writes any of it: a refused row leaves nothing, and the call's
    // own transaction is the only bracket its rows need.
    const ReportRowOper::Made made = writer.create(spec);
    if (!made.refusal.isEmpty()) {
        f.event = DChSessions::NotWritten;
        f.comment = made.refusal;
        return {};
    }
    // With no refusal and no id the row remains taken and is stored with no operation attached.
    return made.id > 0 ? Value(made.id) : Value();
}

// A row without a session passes. One that names a session must name one of its own business, or
// rows could be added to another business's session.
bool sessionOfBusiness(Database& db, const Item& it) {
    return it.session.isNull() ||
           db.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM SH_Session WHERE id_Session = ? AND id_business = ?"),
                 {it.session, it.business})
                   .toInt() > 0;
}

// Keeps the row with what was found for it and the operation it made; the answer is its id when it was
// taken, else the event negated.
Value keep(Session& s, const Item& it, Lookup& look, Found& f) {
    Database& db = s.db();
    // The order is fixed by the data: names are resolved first, the operation needs their ids, and
    // the insert needs the operation's id and the final event.
    f = resolve(look, it);
    const Value oper = makeOperation(s, it, f, look.writer());
    Statement& insert = look.itemInsert();
    // There are 26 values in the column order of itemInsert(). Texts are cut to their column sizes
    // here, so a 255-character code from a sale survives in Col_B but is shortened in GoodsCode.
    // An unreadable amount is stored as Null beside its text.
    insert.bindAll({it.session,
                    it.kind,
                    it.mode,
                    f.wh,
                    f.goods,
                    f.ca,
                    oper,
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
                    f.event,
                    arg::cut(f.comment, 255)});
    insert.exec();
    insert.reset();
    // The event is negated so that a failure cannot be mistaken for a row id. The providers below
    // compare eventType with a literal 0, so Taken has to stay 0.
    return f.event == DChSessions::Taken ? Value(db.lastInsertId()) : Value(-f.event);
}

// The path for a single row: the session is checked first, and the caches last for this row only.
Value keep(Session& s, const Item& it) {
    if (!sessionOfBusiness(s.db(), it))
        return NoSession;
    Lookup look(s, it.business);
    Found f;
    return keep(s, it, look, f);
}

// Null, zero and negative numbers all mean that the row is kept outside any session.
Value sessionArg(const Value& v) {
    return v.isNull() || v.toInt() <= 0 ? Value() : Value(v.toInt());
}

// A value that is not a date already is taken as a day number and passed on as a double. The
// position counts from 1 and serves the error message.
Value dateArg(const Value& v, int at, const QString& method) {
    if (v.isNull())
        return {};
    return arg::date(v.kind() == Value::Kind::DateTime ? v : Value(v.toDouble()),
                     fault::argument(at, method));
}

// "AddOper" (business, counterparty, group name, -, group code, operation, amount, price, date, session,
// document, mode): a movement of the group's ware.
Value addSessionOper(Session& s, QVector<Value>& a) {
    Item it;
    it.kind = 1;
    it.business = a[0].toInt();
    it.ca = arg::text(a[1], 255);
    // The group name doubles as the ware's name and the group code as its code, so the same texts
    // are both searched for and stored as the group.
    it.goods = it.groupName = arg::text(a[2], 255);
    it.goodsCode = it.groupCode = arg::text(a[4], 50);
    it.operText = arg::text(a[5], 255);
    it.amountText = arg::text(a[6], 50);
    // The number is parsed from the value itself, not from the text cut to 50 characters above.
    it.amountRead = readAmount(a[6], &it.amount);
    it.price = a[7];
    it.date = dateArg(a[8], 9, names::method::AddOper);
    it.session = sessionArg(a[9]);
    it.docText = arg::text(a[10], 255);
    it.mode = a[11].toInt();
    return keep(s, it);
}

// "CI_WareCorrect" (business, warehouse, ware, code, measure, amount text, price or Null, day number,
// session, mode): a counted stock of a ware.
Value wareCorrect(Session& s, QVector<Value>& a) {
    Item it;
    it.kind = 2;
    it.business = a[0].toInt();
    it.wh = arg::text(a[1], 255);
    it.goods = arg::text(a[2], 255);
    it.goodsCode = arg::text(a[3], 50);
    it.measure = arg::text(a[4], 50);
    it.amountText = arg::text(a[5], 50);
    // When the value cannot be read, the row is not rejected here; resolve() turns the flag into
    // the BadAmount event, so the row is still stored.
    it.amountRead = readAmount(a[5], &it.amount);
    it.price = a[6];
    it.date = dateArg(a[7], 8, names::method::CI_WareCorrect);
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
    // Columns C and B serve as the ware's name and code for the lookup and are also kept under
    // their own names.
    it.goods = it.colC = arg::text(a[2], 255);
    it.goodsCode = it.colB = arg::text(a[3], 255);
    it.colG = arg::text(a[4], 255);
    it.operText = arg::text(a[5], 255);
    it.amountText = arg::text(a[6], 50);
    it.amountRead = readAmount(a[6], &it.amount);
    it.price = a[7];
    it.price2 = a[8];
    it.date = dateArg(a[9], 10, names::method::AddMov);
    it.session = sessionArg(a[10]);
    it.mode = a[11].toInt();
    return keep(s, it);
}

// The cells of a batch of report rows: one layout for the three loads, each fills what its rows have.
const QVector<RowPack::Column>& batchColumns() {
    using namespace RowPack;
    const quint32 text = tagBit(Null) | tagBit(Text);
    const quint32 number = tagBit(Null) | tagBit(Integer) | tagBit(Float);
    // The assertion guards the number of cells only. Their order must match the importpack indexes
    // that itemOf() reads by. The amount admits text besides numbers, because readAmount() parses
    // printed figures.
    static_assert(importpack::ReportColumns == 12);
    static const QVector<Column> columns{
        {text, 255}, {text, 255}, {text, 255},
        {text, 255}, {text, 50},  {text, 255},
        {text, 255}, {text, 255}, {number | tagBit(Text), 50},
        {number, 0}, {number, 0}, {tagBit(Null) | tagBit(Moment) | tagBit(Float), 0}};
    return columns;
}

// row counts from 1.
Item itemOf(int kind, qint64 business, const Value& session, int mode, const Row& c, int row) {
    // Takes one unpacked row to the same Item the single methods build, so a field added to one of
    // them belongs here as well. The row number is used only to name the cell of a bad date.
    Item it;
    it.kind = kind;
    it.business = business;
    it.session = session;
    it.mode = mode;
    it.amountText = arg::text(c[importpack::Amount], 50);
    it.amountRead = readAmount(c[importpack::Amount], &it.amount);
    it.price = c[importpack::Price];
    it.date = arg::date(c[importpack::Date],
                        fault::cell(QStringLiteral("DateOper"), row, names::method::SH_AddItems));
    if (kind == 1) {
        it.ca = arg::text(c[importpack::Counterparty], 255);
        it.goods = it.groupName = arg::text(c[importpack::Goods], 255);
        it.goodsCode = it.groupCode = arg::text(c[importpack::GoodsCode], 50);
        it.operText = arg::text(c[importpack::OperText], 255);
        it.docText = arg::text(c[importpack::DocText], 255);
    } else if (kind == 2) {
        it.wh = arg::text(c[importpack::Warehouse], 255);
        it.goods = arg::text(c[importpack::Goods], 255);
        it.goodsCode = arg::text(c[importpack::GoodsCode], 50);
        it.measure = arg::text(c[importpack::Measure], 50);
    } else {
        it.wh = arg::text(c[importpack::Warehouse], 255);
        it.goods = it.colC = arg::text(c[importpack::Goods], 255);
        it.goodsCode = it.colB = arg::text(c[importpack::GoodsCode], 255);
        it.colG = arg::text(c[importpack::ColG], 255);
        it.operText = arg::text(c[importpack::OperText], 255);
        it.price2 = c[importpack::Price2];
    }
    return it;
}

// "SH_AddItems" (business, session, kind: 1 movement, 2 revision, 3 sale, mode, rows packed): each row kept
// as the single load methods keep it, all in the request's transaction. The answer packs per row the single
// method's answer and, for a row not taken, its reason.
Value addItems(Session& s, QVector<Value>& a) {
    const qint64 business = a[0].toInt();
    // The kind is checked before the narrowing cast, and itemOf() relies on it: whatever is
    // neither 1 nor 2 is read there as a sale.
    if (a[2].kind() != Value::Kind::Integer || a[2].toInt() < 1 || a[2].toInt() > 3)
        throw ServerFault(QStringLiteral("Неверный вид строк отчёта"));
    const int kind = static_cast<int>(a[2].toInt());
    if (a[4].kind() != Value::Kind::Bytes)
        throw ServerFault(QStringLiteral("Строки отчёта переданы не пакетом"));
    const std::optional<QVector<Row>> rows = RowPack::unpack(a[4].asBytes(), batchColumns());
    if (!rows)
        throw ServerFault(QStringLiteral("Неверный пакет строк отчёта"));
    // Only the business and session are filled, to reuse the check of the single path. A foreign
    // session refuses the whole batch with a plain code and not a packed answer.
    Item probe;
    probe.business = business;
    probe.session = sessionArg(a[1]);
    if (!sessionOfBusiness(s.db(), probe))
        return NoSession;
    const int mode = static_cast<int>(a[3].toInt());
    // Every row is read before any is written: a bad date refuses the batch whole.
    QVector<Item> items;
    items.reserve(rows->size());
    for (const Row& r : *rows)
        items.append(itemOf(kind, business, probe.session, mode, r, static_cast<int>(items.size()) + 1));
    // One Lookup for all rows, so a warehouse repeated on hundreds of lines is searched for once.
    Lookup look(s, business);
    QVector<Row> answers;
    answers.reserve(items.size());
    for (const Item& it : items) {
        Found f;
        // A row that is not taken is a normal answer and the loop goes on. An exception is passed
        // on with the number of the failed row: after four answers it names row 5.
        try {
            const Value answer = keep(s, it, look, f);
            answers.append({answer, f.event == DChSessions::Taken ? Value() : Value(f.comment)});
        } catch (const std::exception&) {
            ImportedOper::rethrowNamingRow(
                QStringLiteral("Строка %1 отчёта не записана").arg(answers.size() + 1));
        }
    }
    return Value(RowPack::pack(2, answers));
}

// The kitchen's rows and the others', as the loads total them on the client.
const QString KitchenTest =
    QStringLiteral("fold(COALESCE(NULLIF(i.WHText, ''), i.CAText, '')) LIKE '%КУХНЯ%'");

// Gives two rows, the kitchen and the other warehouses, each with the session's totals beside
// those sent as parameters. An aggregate without grouping returns a row even when no item matches,
// and the sums then fall back to 0. The kitchen test turns a missing name into an empty text, so
// it does not become NULL and its negation covers the remaining rows.
ProviderDef comparison() {
    using T = FieldType;
    const QString taken = QStringLiteral("i.id_Session = :id_Session AND i.eventType = 0");
    // The amount is a plain number and is scaled by 10000 after summing: 2.5 gives 25000. The
    // price is scaled already, so the cost is not multiplied again, and it is rounded per row
    // before summing: 1.5 at 100000 adds 150000.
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

// The catalog tables are joined loosely because a row that was not taken may lack the ids; its own
// report text then stands in for the name. Ordering by id_Item lists the messages as the rows were
// stored.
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
    // One access serves all five methods because each takes the business as its first argument. A
    // caller without the right gets the same answer as one naming an unknown session.
    const Access write = OperRecord::access(BusinessOf::arg(0)).refusedWith(NoSession);
    reg.addMethod({.name = names::method::Getid_Session,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = newSession,
                   .access = write});
    reg.addMethod({.name = names::method::AddOper,
                   .minArgs = 12,
                   .maxArgs = 12,
                   .handler = addSessionOper,
                   .access = write});
    reg.addMethod({.name = names::method::CI_WareCorrect,
                   .minArgs = 10,
                   .maxArgs = 10,
                   .handler = wareCorrect,
                   .access = write});
    reg.addMethod(
        {.name = names::method::AddMov, .minArgs = 12, .maxArgs = 12, .handler = addMov, .access = write});
    // The flag fits addItems because it checks the pack and the session and reads all rows before
    // the first one is stored.
    reg.addMethod({.name = names::method::SH_AddItems,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = addItems,
                   .access = write,
                   .judgesBeforeWriting = true});
    reg.addProvider(comparison());
    reg.addProvider(messages());
}

} // namespace ravel::server
