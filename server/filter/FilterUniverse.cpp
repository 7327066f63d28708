/*
 * Builds a checked picture of one filter universe from two database tables and answers lookups on
 * it. Loading reads the relations, proves that they form a tree with one root, and only then
 * collects the columns of each, so later walks towards the root meet no gap or loop. Lookups hand
 * out pointers into the object's own hash, which must not outlive it.
 */
#include "server/filter/FilterUniverse.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"

#include <QRegularExpression>

namespace ravel::server {

namespace {

// Bounds the walk in chain() and doubles as the cycle test in load().
constexpr int MaxRelationDepth = 16;

// Takes 1 to 64 characters. An empty name fails, so load() tests the optional name column for
// emptiness first.
bool plainName(const QString& s) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return name.match(s).hasMatch();
}

// An unknown type name falls back to String. Id is never returned here; load() gives it to key and
// link columns itself.
FltColumnType typeOf(const QString& fieldType) {
    const QString t = fieldType.trimmed().toUpper();
    if (t == u"BIT")
        return FltColumnType::Boolean;
    if (t == u"INT")
        return FltColumnType::Integer;
    if (t == u"FLOAT")
        return FltColumnType::Real;
    if (t == u"DATE")
        return FltColumnType::Date;
    return FltColumnType::String;
}

ServerFault badUniverse(int univ, const QString& why) {
    return ServerFault(QStringLiteral("Вселенная фильтра %1 описана неверно: %2").arg(univ).arg(why));
}

} // namespace

FilterUniverse FilterUniverse::load(Database& db, int univ) {
    FilterUniverse u;
    const QVector<Row> rels = db.query(
        QStringLiteral("SELECT ID_Rel, id_Obj, id_RelParent, isDetail, isExtParam, TableName, RelField, "
                       "KeyField, NameField FROM FLT_Obj WHERE id_univ = ? ORDER BY ID_Rel"),
        {univ});
    if (rels.isEmpty())
        throw ServerFault(QStringLiteral("Вселенная фильтра %1 не существует").arg(univ));
    for (const Row& r : rels) {
        FltRelation rel;
        rel.id = static_cast<int>(r[0].toInt());
        rel.obj = static_cast<int>(r[1].toInt());
        // Null and 0 both mark the root, which is why ids must be positive below.
        rel.parent = r[2].isNull() ? 0 : static_cast<int>(r[2].toInt());
        rel.detail = r[3].toInt() != 0;
        rel.extParam = r[4].toInt() != 0;
        rel.table = r[5].toString();
        rel.relField = r[6].toString();
        rel.keyField = r[7].toString();
        rel.nameField = r[8].toString();
        if (rel.id <= 0 || !plainName(rel.table) || !plainName(rel.keyField) ||
            (rel.parent != 0 && !plainName(rel.relField)) ||
            (!rel.nameField.isEmpty() && !plainName(rel.nameField)))
            throw badUniverse(univ, QStringLiteral("имена отношения %1").arg(rel.id));
        if (rel.parent == 0) {
            if (u.m_root != 0)
                throw badUniverse(univ, QStringLiteral("два корня"));
            u.m_root = rel.id;
        }
        u.m_rels.insert(rel.id, rel);
    }
    if (u.m_root == 0)
        throw badUniverse(univ, QStringLiteral("нет корня"));
    // A second pass is needed because rows come in id order, so a child may be read before its
    // parent.
    for (const FltRelation& rel : std::as_const(u.m_rels)) {
        if (rel.parent != 0 && !u.m_rels.contains(rel.parent))
            throw badUniverse(univ, QStringLiteral("нет родителя отношения %1").arg(rel.id));
        // Details and extra data are read beside the root row; their own children are never joined.
        if ((rel.detail || rel.extParam) && rel.parent != u.m_root)
            throw badUniverse(univ, QStringLiteral("отношение %1 не у корня").arg(rel.id));
        if (rel.extParam && extSlot(rel) == 0)
            throw badUniverse(univ, QStringLiteral("ключ доп. данных %1").arg(rel.keyField));
        // With relations 2 and 3 as each other's parents, chain() stops at 17 entries, which
        // exceeds 16 and is reported as a cycle. A genuine branch deeper than 16 is refused too.
        if (u.chain(rel).size() > MaxRelationDepth)
            throw badUniverse(univ, QStringLiteral("цикл у отношения %1").arg(rel.id));
    }

    // Properties belong to an object kind, so relations of the same kind share them.
    QHash<int, QVector<QPair<QString, QString>>> props; // by object kind: name, type
    const QVector<Row> propRows =
        db.query(QStringLiteral(
                     "SELECT id_Obj, FieldName, FieldType FROM FLT_Prop WHERE id_univ = ? ORDER BY id_Prop"),
                 {univ});
    for (const Row& r : propRows) {
        if (!plainName(r[1].toString()))
            throw badUniverse(univ, QStringLiteral("имя свойства «%1»").arg(r[1].toString()));
        props[static_cast<int>(r[0].toInt())].append({r[1].toString(), r[2].toString()});
    }
    for (const FltRelation& rel : std::as_const(u.m_rels)) {
        QHash<QString, FltColumn>& cols = u.m_columns[rel.id];
        // The first entry for a name wins, whatever its case. Properties are added first, so a key
        // column also listed as an INT property stays Integer instead of becoming Id.
        auto add = [&cols](const QString& name, FltColumnType type) {
            if (!name.isEmpty() && !cols.contains(name.toUpper()))
                cols.insert(name.toUpper(), {name, type});
        };
        for (const auto& [name, type] : props.value(rel.obj))
            add(name, typeOf(type));
        add(rel.keyField, FltColumnType::Id);
        add(rel.nameField, FltColumnType::String);
        // The link column lies in the parent's table, so it is added to the parent's columns, not
        // the child's.
        for (const FltRelation& child : std::as_const(u.m_rels))
            if (child.parent == rel.id && !child.detail && !child.extParam)
                add(child.relField, FltColumnType::Id);
    }
    return u;
}

const FltRelation* FilterUniverse::relation(int id) const {
    const auto it = m_rels.constFind(id);
    return it == m_rels.constEnd() ? nullptr : &it.value();
}

std::optional<FltColumn> FilterUniverse::column(const FltRelation& rel, const QString& name) const {
    const auto cols = m_columns.constFind(rel.id);
    if (cols == m_columns.constEnd())
        return std::nullopt;
    const auto it = cols->constFind(name.toUpper());
    if (it == cols->constEnd())
        return std::nullopt;
    return it.value();
}

// Climbs from rel to the root and prepends each step: with 5 under 2 and 2 under root 1, the
// result is 2, 5.
QVector<const FltRelation*> FilterUniverse::chain(const FltRelation& rel) const {
    QVector<const FltRelation*> out;
    const FltRelation* r = &rel;
    // Allows one entry more than the limit, so that load() can tell a chain that is too long from
    // one that just fits.
    while (r && r->parent != 0 && out.size() <= MaxRelationDepth) {
        out.prepend(r);
        r = relation(r->parent);
    }
    return out;
}

const FltRelation* FilterUniverse::extParam(const QString& key) const {
    for (const FltRelation& rel : m_rels)
        if (rel.extParam && rel.keyField.compare(key, Qt::CaseInsensitive) == 0)
            return &rel;
    return nullptr;
}

// Hash order is not fixed, so the lowest id is chosen to keep the answer the same from run to run.
const FltRelation* FilterUniverse::namedOfKind(qint64 obj) const {
    const FltRelation* first = nullptr;
    for (const FltRelation& rel : m_rels)
        if (rel.obj == obj && !rel.detail && !rel.extParam && !rel.nameField.isEmpty() &&
            (!first || rel.id < first->id))
            first = &rel;
    return first;
}

const FltRelation* FilterUniverse::extParamOfKind(qint64 obj) const {
    for (const FltRelation& rel : m_rels)
        if (rel.extParam && rel.obj == obj)
            return &rel;
    return nullptr;
}

// Returns 0 when the key names no slot, which load() rejects for extra data. The pattern admits 1
// to 99 without a leading zero and the range check narrows it: "dig15" gives 15, "Dig16" and
// "Dig07" give 0.
int FilterUniverse::extSlot(const FltRelation& rel) {
    static const QRegularExpression slot(QStringLiteral("^Dig([1-9][0-9]?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = slot.match(rel.keyField);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n >= 1 && n <= 15 ? n : 0;
}

} // namespace ravel::server
