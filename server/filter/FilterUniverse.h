#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace ravel::server {

class Database;

/// What a column of a universe holds, as a condition compares it.
enum class FltColumnType { Boolean, String, Integer, Real, Date, Id };

/// One relation of a universe (a row of FLT_Obj): the table T<id> of a query text.
struct FltRelation {
    int id = 0;
    int obj = 0;
    int parent = 0; // 0: the root
    bool detail = false;
    bool extParam = false;
    QString table;
    QString relField;
    QString keyField;
    QString nameField;
};

/// A column of a relation, spelt as the universe stores it.
struct FltColumn {
    QString name;
    FltColumnType type = FltColumnType::String;
};

/// One universe as FLT_Obj and FLT_Prop describe it: the only tables and columns a query text may name.
/// The names are the server's own (seeded), checked when loaded to be plain identifiers, so that they can
/// stand in SQL; a client's text is matched against them and never copied.
class FilterUniverse {
public:
    /// Throws ServerFault when the universe does not exist or its rows are inconsistent.
    static FilterUniverse load(Database& db, int univ);

    const FltRelation* relation(int id) const;
    const FltRelation& root() const { return m_rels.find(m_root).value(); }
    /// The column of rel a condition may name (case-insensitive): the relation's properties, its key and
    /// name columns, and the link columns of its child relations (conditions on an object's identity).
    std::optional<FltColumn> column(const FltRelation& rel, const QString& name) const;
    /// The relations from the root's child down to rel, parents first; empty for the root.
    QVector<const FltRelation*> chain(const FltRelation& rel) const;
    /// The extra-data relation keyed `key` (case-insensitive), or nullptr.
    const FltRelation* extParam(const QString& key) const;
    /// The first relation of object kind `obj` that names its rows (not a detail or extra data), or nullptr.
    const FltRelation* namedOfKind(qint64 obj) const;
    /// The extra-data relation of object kind `obj`, or nullptr.
    const FltRelation* extParamOfKind(qint64 obj) const;
    /// The number slot (1..15) of an extra-data relation's key "Dig<n>".
    static int extSlot(const FltRelation& rel);

private:
    QHash<int, FltRelation> m_rels;
    int m_root = 0;
    QHash<int, QHash<QString, FltColumn>> m_columns; // by relation, upper-cased name
};

} // namespace ravel::server
