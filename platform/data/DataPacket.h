#pragma once

#include "platform/data/InsertBlock.h"
#include "platform/data/RowTable.h"
#include "platform/data/Value.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

namespace ravel {

/// Field types of a data packet; each maps to one Value kind (AutoInc carries an Integer).
enum class FieldType { Boolean, Integer, AutoInc, Float, Currency, DateTime, String, Bytes };

/// A type whose values are numbers with a fraction (Float, Currency).
inline bool isFloating(FieldType t) {
    return t == FieldType::Float || t == FieldType::Currency;
}

/// A type whose values are numbers.
inline bool isNumeric(FieldType t) {
    return t == FieldType::Integer || t == FieldType::AutoInc || isFloating(t);
}

enum FieldFlag : quint32 {
    FieldReadOnly = 1u << 0,
    FieldRequired = 1u << 1,
    FieldKey = 1u << 2,    // part of the key the change packet identifies a row by
    FieldHidden = 1u << 3, // not shown in grids unless asked for
    /// The parent a packet row is checked and stored under. A provider marks it only where its packets take
    /// an update as its key, parent and changed cells (RowChange::cells) instead of its whole rows.
    FieldParent = 1u << 4,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a text, bytes of a blob; 0 = unlimited
    quint32 flags = 0;

    bool has(FieldFlag f) const { return (flags & f) != 0; }
    bool operator==(const FieldDef&) const = default;
};

/// Field list and rows as a provider answers them. The rows are kept by column (RowTable), so that a
/// wide answer of many rows takes little more memory than its values.
struct DataPacket {
    QVector<FieldDef> fields;
    RowTable rows;

    int fieldIndex(const QString& name) const; // case-insensitive, -1 when missing
    bool operator==(const DataPacket&) const = default;
};

/// Value kind a field of this type holds (Null aside).
Value::Kind valueKindOf(FieldType t);
/// Coerces a value to the field's type: "12" into an Integer field gives 12; Null stays Null.
Value coerceToField(const Value& v, FieldType t);
QString fieldTypeName(FieldType t);

/// A named provider parameter ("@id_User" and the like).
struct Param {
    QString name;
    Value value;
    bool operator==(const Param&) const = default;
};
using Params = QVector<Param>;

Value paramValue(const Params& params, const QString& name); // case-insensitive; Null when missing
/// Told of every name paramValue looks up, from any thread, while set (nullptr: none): a test learns
/// which parameters a reader of Params takes without a list kept beside it. The previous observer.
using ParamLookupObserver = void (*)(const QString& name);
ParamLookupObserver setParamLookupObserver(ParamLookupObserver observer);
void setParam(Params& params, const QString& name, const Value& v);

/// A cell of a sparse update (RowChange::cells): its position in the packet's fields, its value now and,
/// when the user changed it, its value as read (what the stored row must still hold).
struct ChangedCell {
    int field = -1;
    Value now;
    Value was;            // changed: the value as read; unassigned when there is none to check
    bool changed = false; // false: carried unchanged (a key, the parent)
    bool operator==(const ChangedCell&) const = default;
};
using ChangedCells = QVarLengthArray<ChangedCell, 3>;

/// One row's change in a change packet.
struct RowChange {
    enum class Kind { Insert, Modify, Delete };
    // Made by hand, so that a change made in place (emplace_back()) is not first zeroed whole, its room for
    // inline cells too: a big packet made and read thousands of them.
    RowChange() {}
    Kind kind = Kind::Modify;
    Row oldValues;         // Modify, Delete: the row as read; empty for Insert and a sparse update
    Row newValues;         // Insert, Modify: the row as it should be; empty for a sparse update
    QVector<bool> changed; // Modify: which fields the user changed
    /// A sparse update (Modify with both rows empty): its key and parent cells, then the cells the user
    /// changed, in field order; every other cell is as stored. A big save mostly changes a cell or two of
    /// each row, and whole rows made, sent, read and freed twice per row were most of its work.
    ChangedCells cells;
    bool sparse() const { return kind == Kind::Modify && !cells.isEmpty(); }
    /// The sparse update's cell of the field at packet position `field`; nullptr when it does not carry it.
    const ChangedCell* cellAt(int field) const;
    /// The cell as sent, new or old (the old of a sparse cell carried unchanged is its value now); nullptr
    /// when the change does not carry it.
    const Value* sentValue(int field, bool old) const;
    /// Modify: whether the user changed the field at packet position `field`.
    bool changedAt(int field) const;
    bool operator==(const RowChange&) const = default;
};

/// Sparse updates (RowChange::cells) that carry the same cells, kept as cells, not values: a big save
/// mostly changes the same cell or two of many rows, and a change made, sent, read and freed per row was
/// most of its work. `shape` names the cells every row carries, in field order; a row is a block row of a
/// column per carried cell (its value now) and two per changed one (now, then as read).
struct UpdateBlock {
    struct Carried {
        int field = -1;
        bool changed = false;
        bool operator==(const Carried&) const = default;
    };
    QVector<Carried> shape;
    InsertBlock cells;

    qsizetype rows() const { return cells.rows(); }
    bool isEmpty() const { return cells.isEmpty(); }
    /// Block columns a row of `shape` takes.
    static int widthOf(const QVector<Carried>& shape);
    /// Whether a sparse update carries just the shape's cells (an empty block fits any).
    bool fits(const RowChange& c) const;
    /// Appends a sparse update that fits; the first sets the shape.
    void append(const RowChange& c);
    /// Block row r as a sparse update: c's cells are replaced by the row's, made into values.
    void changeAt(qsizetype r, RowChange& c) const;
    /// The block column of a carried field's value now (as read with `old` for a changed one); -1 when the
    /// rows do not carry it.
    int columnOf(int field, bool old = false) const;
    bool operator==(const UpdateBlock&) const = default;
};

/// The edits of one dataset as sent with one apply call: `changes`, then the rows of `updates`, then those
/// of `inserts` in order (change i at or past changes.size() is update block row i - changes.size(), and
/// past those the insert of a row of `inserts`). Indexes of errors, answers and keys count them all.
struct ChangePacket {
    QVector<FieldDef> fields;
    QVector<RowChange> changes;
    /// Sparse updates after the last of `changes`, as one block: what a connection to the server sends
    /// (ClientDataSet::delta); empty from any other sender.
    UpdateBlock updates;
    /// The new rows after the last update, as one block of the fields' width: what a connection to the
    /// server sends; empty from any other sender.
    InsertBlock inserts;

    qsizetype count() const { return changes.size() + updates.rows() + inserts.rows(); }
    bool inUpdates(qsizetype change) const {
        return change >= changes.size() && change < changes.size() + updates.rows();
    }
    bool inInserts(qsizetype change) const { return change >= changes.size() + updates.rows(); }
    RowChange::Kind kindAt(qsizetype change) const {
        return inInserts(change)   ? RowChange::Kind::Insert
               : inUpdates(change) ? RowChange::Kind::Modify
                                   : changes[change].kind;
    }
    bool sparseAt(qsizetype change) const {
        return inUpdates(change) || (change < changes.size() && changes[change].sparse());
    }
    /// The change's new row, a block row made into values; empty for a delete and a sparse update.
    Row newValuesAt(qsizetype change) const {
        if (inInserts(change))
            return inserts.row(change - changes.size() - updates.rows());
        return inUpdates(change) ? Row() : changes[change].newValues;
    }
    /// The update block's rows made sparse updates of `changes`, for a reader that takes only those.
    void expandUpdates();
    /// Both blocks' rows made changes (the updates first, as they stand in the packet).
    void expandBlocks();
    bool operator==(const ChangePacket&) const = default;
};

/// The server's answer to a change packet: nothing is stored when any row failed.
struct ApplyResult {
    struct RowError {
        int change = -1; // index into ChangePacket::changes
        QString message;
        bool operator==(const RowError&) const = default;
    };
    QVector<RowError> errors;
    /// Per change: the row as stored (server-assigned keys filled in); empty for deletes. A sparse update's
    /// is empty when stored as sent, else unassigned in every cell the client keeps as it holds it.
    QVector<Row> applied;
    /// On the wire only: a bit per change whose stored row is its new row exactly, sent empty and put back
    /// by the receiver (net::restoreEchoes); empty in every answer a caller sees.
    QByteArray echoed;
    /// On the wire only: per change, a bit per cell that is its new row's; those cells are left out of the
    /// stored row sent and put back by the receiver (net::restoreEchoes). Empty in every answer a caller
    /// sees.
    QVector<QByteArray> sentCells;
    /// Per change, the key the server gave a new row it stored otherwise as sent: that change's row in
    /// `applied` is left empty and the key belongs in the packet's field `keyField`. 0 for a change answered
    /// by its row; empty when no change was answered so (most inserts are, without a row each).
    QVector<qint64> keys;
    int keyField = -1;
    bool ok() const { return errors.isEmpty(); }
    /// The change's row as stored: its row in `applied`, or the row sent with the key the server gave it.
    Row storedRow(qsizetype change, const RowChange& sent) const;
    bool operator==(const ApplyResult&) const = default;
};

} // namespace ravel
