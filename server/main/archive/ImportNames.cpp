/*
 * Turns the names read from an import into row ids of one business. Each lookup folds the name,
 * asks a cache and then the database; on a miss, places, counterparties, representatives, wares
 * and ware categories are inserted, while currencies, distributions and measures raise a
 * ServerFault. Single ids share one cache keyed by a kind prefix and the folded name, and finished
 * wares have a second one. Both caches live as long as the object and are never cleared, so an
 * instance must not outlive the transaction whose new rows it remembers.
 */
#include "server/main/archive/ImportNames.h"

#include "server/db/Database.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/operations/LineMeasure.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/ArgValue.h"

namespace ravel::server {

namespace {

// Tells place() where one kind of place is stored: its table, its id column and the length to
// which a new Name is cut.
struct PlaceTable {
    const char* table;
    const char* key;
    const char* label;
    int size;
};

// Indexed directly by ImportNames::Place, so the rows must keep the enum's order: Warehouse is 1
// and picks WH_WareHouse. A new enum value needs its row at the same position.
constexpr PlaceTable Places[] = {{"Acc_Acc", "id_Acc", "Счет", 50},
                                 {"WH_WareHouse", "id_Warehouse", "Склад", 50},
                                 {"MN_Manufact", "id_Manufact", "Производство", 50}};

} // namespace

ImportNames::ImportNames(Database& db, qint64 business) : m_db(db), m_business(business) {}

// The key alone decides a cache hit and the SQL is not part of it, so each kind of lookup needs
// its own prefix. A Null result is not stored: the caller may create the row next and then caches
// the id under the same key.
Value ImportNames::find(const QString& sql, const QString& key, std::initializer_list<Value> args) {
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value();
    const Value id = m_db.scalar(sql, args);
    if (!id.isNull())
        m_cache.insert(key, id);
    return id;
}

// Must be called right after the INSERT it belongs to, because a further INSERT would replace the
// last insert id. Each call also adds one to created().
Value ImportNames::createdId() {
    ++m_created;
    return Value(m_db.lastInsertId());
}

// A blank name gives Null and creates nothing, so an empty cell in the import stays an unset
// reference.
Value ImportNames::place(Place kind, const QString& name) {
    if (name.trimmed().isEmpty())
        return Value();
    const PlaceTable& t = Places[kind];
    const QString fold = folded(name);
    // The kind number keeps an account and a warehouse of the same name apart: a warehouse's key
    // is "1", a line feed and the folded name.
    const QString key = QString::number(kind) + QLatin1Char('\n') + fold;
    // Table and column names cannot be bound as parameters, so they are put in from the constant
    // table, while the business and the name are bound. With duplicates the lowest id wins, which
    // keeps repeated imports on the same row.
    Value id =
        find(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = ? ORDER BY %1 LIMIT 1")
                 .arg(QLatin1String(t.key), QLatin1String(t.table)),
             key, {Value(m_business), Value(fold)});
    if (!id.isNull())
        return id;
    const QString cut = arg::cut(name.trimmed(), t.size);
    m_db.execute(QStringLiteral("INSERT INTO %1 (id_business, Name, NameKey) VALUES (?, ?, ?)")
                     .arg(QLatin1String(t.table)),
                 {Value(m_business), Value(cut), Value(folded(cut))});
    id = createdId();
    m_cache.insert(key, id);
    return id;
}

// Matches the full or the short name among the business's own currencies and those of no business.
// "id_Bsn IS NULL" sorts as 0 for an own currency and 1 for a shared one, so the own one wins even
// with a higher id. Blank gives Null; an unknown name throws.
Value ImportNames::currency(const QString& name) {
    if (name.trimmed().isEmpty())
        return Value();
    const QString fold = folded(name);
    const Value id =
        find(QStringLiteral(
                 "SELECT Id_Currency FROM Crn_Currency WHERE (id_Bsn IS NULL OR id_Bsn = ?) AND "
                 "(fold(Name) = ? OR fold(ShortName) = ?) ORDER BY id_Bsn IS NULL, Id_Currency LIMIT 1"),
             QStringLiteral("cur\n") + fold, {Value(m_business), Value(fold), Value(fold)});
    if (id.isNull())
        throw ServerFault(QStringLiteral("Валюта «%1» не найдена").arg(name.trimmed()));
    return id;
}

// A blank name means no distribution and gives Null; a name that is given must exist in this
// business, otherwise the import stops here.
Value ImportNames::formalDistrib(const QString& name) {
    if (name.trimmed().isEmpty())
        return Value();
    const QString fold = folded(name);
    const Value id =
        find(QStringLiteral("SELECT id_FormalDistrib FROM OP_FormalDistrib WHERE id_business = ? "
                            "AND NameKey = ? ORDER BY id_FormalDistrib LIMIT 1"),
             QStringLiteral("formal\n") + fold, {Value(m_business), Value(fold)});
    if (id.isNull())
        throw ServerFault(
            QStringLiteral("Формальное распределение «%1» не найден(а) в бизнесе").arg(name.trimmed()));
    return id;
}

// Works as formalDistrib() does, but under its own key prefix, so a name used for both kinds of
// distribution keeps two separate cache entries.
Value ImportNames::funcDistrib(const QString& name) {
    if (name.trimmed().isEmpty())
        return Value();
    const QString fold = folded(name);
    const Value id = find(QStringLiteral("SELECT id_FuncDistrib FROM OP_FuncDistrib WHERE id_business = ? "
                                         "AND NameKey = ? ORDER BY id_FuncDistrib LIMIT 1"),
                          QStringLiteral("func\n") + fold, {Value(m_business), Value(fold)});
    if (id.isNull())
        throw ServerFault(
            QStringLiteral("Функциональное распределение «%1» не найден(а) в бизнесе").arg(name.trimmed()));
    return id;
}

// Has no check for a blank name, so callers must test it first or a nameless counterparty would be
// inserted. withRepr matters only when the row is new: a counterparty already found gets no
// representative added.
Value ImportNames::counterpartyOrNew(const QString& name, bool withRepr) {
    const QString fold = folded(name);
    const QString key = QStringLiteral("ca\n") + fold;
    Value id = find(QStringLiteral("SELECT id_ContrAgent FROM CA_ContrAgent WHERE id_business = ? AND "
                                   "NameKey = ? ORDER BY id_ContrAgent LIMIT 1"),
                    key, {Value(m_business), Value(fold)});
    if (!id.isNull())
        return id;
    const QString cut = arg::cut(name.trimmed(), 50);
    m_db.execute(QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey) VALUES (?, ?, ?)"),
                 {Value(m_business), Value(cut), Value(folded(cut))});
    // Read before the representative is inserted below, as that INSERT changes the last insert id.
    id = createdId();
    m_cache.insert(key, id);
    // Counterparties are approved through a representative of theirs.
    if (withRepr) {
        // The representative keeps more of a long name than its counterparty: 70 characters are
        // cut to 50 in CA_ContrAgent but stored whole in CA_Repr.
        const QString repr = arg::cut(name.trimmed(), 255);
        m_db.execute(QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey) "
                                    "VALUES (?, ?, 1, ?, ?)"),
                     {id, Value(m_business), Value(repr), Value(folded(repr))});
        // Cached under the prefix representative() uses, so a later row naming this representative
        // finds it without creating another.
        m_cache.insert(QStringLiteral("repr\n") + folded(repr), createdId());
    }
    return id;
}

Value ImportNames::counterparty(const QString& name) {
    if (name.trimmed().isEmpty())
        return Value();
    return counterpartyOrNew(name, true);
}

// A representative already known decides its counterparty, and counterpartyName is then ignored,
// even if it names a different one. A blank name leaves both ids Null, whatever counterparty was
// named.
ImportNames::Party ImportNames::representative(const QString& name, const QString& counterpartyName) {
    Party p;
    if (name.trimmed().isEmpty())
        return p;
    const QString fold = folded(name);
    const QString key = QStringLiteral("repr\n") + fold;
    p.repr = find(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND NameKey = ? "
                                 "ORDER BY id_Repr LIMIT 1"),
                  key, {Value(m_business), Value(fold)});
    if (!p.repr.isNull()) {
        p.counterparty = find(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"),
                              QStringLiteral("repr-ca\n") + QString::number(p.repr.toInt()), {p.repr});
        return p;
    }
    // Done before the INSERT below, which needs the counterparty's id. It passes false because the
    // representative is about to be inserted here; true would add a second one carrying the
    // counterparty's name.
    if (!counterpartyName.trimmed().isEmpty())
        p.counterparty = counterpartyOrNew(counterpartyName, false);
    const QString cut = arg::cut(name.trimmed(), 255);
    m_db.execute(QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey) "
                                "VALUES (?, ?, 1, ?, ?)"),
                 {p.counterparty, Value(m_business), Value(cut), Value(folded(cut))});
    p.repr = createdId();
    m_cache.insert(key, p.repr);
    // Stored even when the counterparty is Null: find() returns a cached Null as a hit, so the
    // next row with this representative does not ask the database again.
    m_cache.insert(QStringLiteral("repr-ca\n") + QString::number(p.repr.toInt()), p.counterparty);
    return p;
}

// A measure the business may use: one of no business or one of its own.
Value ImportNames::measureByName(const QString& name) {
    const QString fold = folded(name);
    const Value id = find(
        QStringLiteral("SELECT m.id_Measure FROM PL_Measure m WHERE (m.NameKey = ? OR fold(m.ShortName) = ?) "
                       "AND (NOT EXISTS (SELECT 1 FROM PL_MeasureBsn b WHERE b.id_Measure = m.id_Measure) OR "
                       "EXISTS (SELECT 1 FROM PL_MeasureBsn b WHERE b.id_Measure = m.id_Measure AND "
                       "b.id_business = ?)) ORDER BY m.id_Measure LIMIT 1"),
        QStringLiteral("measure\n") + fold, {Value(fold), Value(fold), Value(m_business)});
    if (id.isNull())
        throw ServerFault(QStringLiteral("Единица измерения «%1» не найдена").arg(name.trimmed()));
    return id;
}

// Finds the ware or creates it, in which case category and measure must both be given.
ImportNames::Ware ImportNames::ware(const QString& name, const QString& category,
                                    const QString& measureName) {
    return wareOf(name, category, measureName, true);
}

// Shares the ware cache with ware(), so a ware created earlier through the same object counts as
// known here.
ImportNames::Ware ImportNames::knownWare(const QString& name, const QString& category,
                                         const QString& measureName) {
    return wareOf(name, category, measureName, false);
}

ImportNames::Ware ImportNames::wareOf(const QString& name, const QString& category,
                                      const QString& measureName, bool create) {
    // All three names belong to the key because the result depends on each: the same ware in
    // another measure has another measure id and koef.
    const QString wareKey =
        folded(name) + QLatin1Char('\n') + folded(category) + QLatin1Char('\n') + folded(measureName);
    const auto it = m_wares.constFind(wareKey);
    if (it != m_wares.constEnd())
        return it.value();
    if (name.trimmed().isEmpty())
        ImportedOper::noWare();
    Ware w;
    // The category is a preference, not a filter: the comparison gives 1 for a ware in the named
    // category and sorts it first. With ware 4 in another category and ware 9 in the named one, 9
    // is taken; if neither matches, 4 is taken and no new ware is created.
    const QVector<Row> goods =
        m_db.query(QStringLiteral("SELECT g.id_Goods, g.id_Measure FROM PL_Goods g "
                                  "LEFT JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                                  "WHERE g.id_business = ? AND g.NameKey = ? "
                                  "ORDER BY c.NameKey IS ? DESC, g.id_Goods LIMIT 1"),
                   {Value(m_business), Value(folded(name)), Value(folded(category))});
    Value wareMeasure;
    if (!goods.isEmpty()) {
        w.goods = goods.first()[0];
        wareMeasure = goods.first()[1];
    } else if (!create) {
        throw ServerFault(QStringLiteral("Товар «%1» не найден в бизнесе").arg(name.trimmed()));
    } else {
        if (category.trimmed().isEmpty())
            throw ServerFault(QStringLiteral("Не указана категория нового товара «%1»").arg(name.trimmed()));
        if (measureName.trimmed().isEmpty())
            throw ServerFault(
                QStringLiteral("Не указана единица измерения нового товара «%1»").arg(name.trimmed()));
        // Resolved before the category is inserted, so an unknown measure throws before anything
        // is created for this ware.
        wareMeasure = measureByName(measureName);
        const QString ctgFold = folded(category);
        const QString ctgKey = QStringLiteral("ctg\n") + ctgFold;
        Value ctg = find(QStringLiteral("SELECT id_Ctg_Goods FROM PL_ctg_Goods WHERE id_business = ? AND "
                                        "NameKey = ? ORDER BY id_Ctg_Goods LIMIT 1"),
                         ctgKey, {Value(m_business), Value(ctgFold)});
        if (ctg.isNull()) {
            const QString cut = arg::cut(category.trimmed(), 255);
            m_db.execute(
                QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, Name, NameKey) VALUES (?, ?, ?)"),
                {Value(m_business), Value(cut), Value(folded(cut))});
            ctg = createdId();
            m_cache.insert(ctgKey, ctg);
        }
        const QString cut = arg::cut(name.trimmed(), 255);
        m_db.execute(QStringLiteral("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                                    "id_Measure) VALUES (?, ?, ?, ?, ?)"),
                     {Value(m_business), ctg, Value(cut), Value(folded(cut)), wareMeasure});
        w.goods = createdId();
    }
    // A line that names no measure is counted in the ware's own. A named one must be listed for
    // this ware in v_WareMeasure, which is why the check follows the creation and applies to new
    // wares too.
    w.measure = wareMeasure;
    if (!measureName.trimmed().isEmpty()) {
        const QString fold = folded(measureName);
        w.measure =
            m_db.scalar(QStringLiteral("SELECT m.id_Measure FROM v_WareMeasure w JOIN PL_Measure m ON "
                                       "m.id_Measure = w.id_Measure WHERE w.id_Goods = ? AND "
                                       "(m.NameKey = ? OR fold(m.ShortName) = ?) LIMIT 1"),
                        {w.goods, Value(fold), Value(fold)});
        if (w.measure.isNull())
            ImportedOper::measureNotOfWare(measureName.trimmed(), name.trimmed());
    }
    w.koef = LineMeasure::koef(m_db, w.goods, w.measure);
    // Stored last, when goods, measure and koef are all filled in, since a hit returns the entry
    // with no further checks.
    m_wares.insert(wareKey, w);
    return w;
}

} // namespace ravel::server
