#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/DataProvider.h"
#include "platform/data/DataSetError.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDef.h"
#include "platform/data/TableSort.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVarLengthArray>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ravel {

class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

/// Change-log status of one row.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text key matches the rows whose value starts with it
};

/// Row position that survives sorting and filtering; -1 is none.
using Bookmark = qint64;

/// The in-memory table behind every window: typed fields, rows with a change log, a cursor, local indexes,
/// a filter, aggregates and a file format. It reads from and applies to a DataProvider, or stands alone
/// (createDataSet, setData, loadFromFile).
///
/// Visible rows are the live rows that pass the filter, in the order of the current index (the order they
/// arrived in when there is none). Row numbers of the signals and of valueAt are 0-based visible rows;
/// recNo is 1-based.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ClientDataSet&)>;

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- structure -------------------------------------------------------------------------------------
    /// Drops every field (the dataset must be closed).
    void clearFields();
    /// Declares a field; declared fields survive reopening (data fields are then taken from the packet by
    /// name, calculated ones added after them).
    Field* addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    /// Opens an empty in-memory table over the declared fields.
    void createDataSet();
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field* field(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    /// Case-insensitive; nullptr when missing.
    Field* findField(const QString& name) const;
    /// Throws DataSetError "Field 'X' not found".
    Field* fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when missing
    QStringList fieldNames() const;
    /// Definitions of the data fields (what a change packet or a file carries).
    QVector<FieldDef> fieldDefs() const;

    // --- provider and data ----------------------------------------------------------------------------
    void setProvider(DataProvider* provider, const QString& providerName);
    DataProvider* provider() const { return m_provider; }
    const QString& providerName() const { return m_providerName; }
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Value param(const QString& name) const { return paramValue(m_params, name); }
    void setParam(const QString& name, const Value& v) { ravel::setParam(m_params, name, v); }

    /// Reads the provider's rows (or reopens the data set by setData / loadFromFile when there is no
    /// provider). Throws DataSetError "Missing data provider or data packet" when there is nothing to read.
    void open();
    /// Sends the read open() will make, without waiting, so that the server answers it while the caller
    /// does other work; open() takes the answer if the provider and parameters are still the same.
    void prefetch();
    void close();
    void setActive(bool active);
    bool active() const { return m_state != DataSetState::Inactive; }
    /// Reads the provider again keeping the current record number; refused while changes are pending.
    void refresh();
    /// Replaces fields (unless declared) and rows; the rows arrive unmodified and the dataset opens.
    void setData(const DataPacket& packet);
    void setData(DataPacket&& packet);
    /// The live rows in arrival order with their current values, data fields only.
    DataPacket data() const;
    /// Removes every row and forgets the change log.
    void emptyDataSet();

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }

    // --- state and cursor -----------------------------------------------------------------------------
    DataSetState state() const { return m_state; }
    bool isEmpty() const { return m_view.isEmpty(); }
    /// Visible rows.
    int recordCount() const { return static_cast<int>(m_view.size()); }
    /// 1-based position of the current row (a row being inserted included); -1 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    /// Moves by n rows, clamping at the ends; answers how many rows it moved.
    int moveBy(int n);

    Bookmark bookmark() const;
    /// The row is alive and passes the current filter.
    bool bookmarkValid(Bookmark b) const;
    /// Throws DataSetError "Record not found" when the bookmark is not valid.
    void gotoBookmark(Bookmark b);

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    /// Posts a pending edit or insert, if any.
    void checkBrowseMode();

    // --- change log -----------------------------------------------------------------------------------
    bool logChanges() const { return m_logChanges; }
    void setLogChanges(bool v) { m_logChanges = v; }
    /// Rows inserted, modified or deleted since the last merge.
    int changeCount() const;
    UpdateStatus updateStatus() const;
    /// The change log as a packet; packInserts: the new rows after its last other change go as one block
    /// (ChangePacket::inserts), for a provider that takes it (DataProvider::packsInserts).
    ChangePacket delta(bool packInserts = false) const;
    /// Makes the current values the original ones.
    void mergeChangeLog();
    /// Puts every row back as it was read.
    void cancelUpdates();
    /// Puts the current row back as it was read (removing it when it was inserted).
    void revertRecord();
    /// Posts, sends delta() to the provider and, when the server stored it, takes its rows (server keys)
    /// and merges. On errors the log stays and lastApplyResult() holds the row errors. Answers the error
    /// count; maxErrors < 0 allows any number (the server stores nothing when a row fails either way).
    int applyUpdates(int maxErrors = -1);
    /// The second half of applyUpdates, for delta() sent to the provider by other means (with other
    /// requests in one): takes the provider's answer to `sent` as applyUpdates does. parentKey (when named)
    /// is a field the server set to its value in every new and changed row before it stored them (a key
    /// answered by an earlier request of the batch): the rows take it without a change of their own.
    int takeApplyResult(const ChangePacket& sent, const ApplyResult& result, const Param& parentKey = {});
    const ApplyResult& lastApplyResult() const { return m_lastApply; }

    // --- indexes ----------------------------------------------------------------------------------------
    void addIndex(const QString& name, const QString& fields, const QString& descFields = QString(),
                  const QString& caseInsFields = QString(), quint32 options = 0);
    void deleteIndex(const QString& name);
    void clearIndexes();
    const QVector<IndexDef>& indexDefs() const { return m_indexDefs; }
    const IndexDef* findIndex(const QString& name) const;
    /// Makes a named index current; an empty name leaves the arrival order. Keeps the current record.
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }
    /// Sorts ascending by "A;B" without a named index; empty gives the arrival order.
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const;
    /// The index the rows are in, nullptr for the arrival order.
    const IndexDef* currentIndex() const;
    /// Text fields "A;B" whose digit runs every index orders as numbers (TextOrder::compareNumbered): a
    /// document's number "01-9" before "01-10". Kept across opens; given before the rows are sorted.
    void setNumberedFields(const QString& fields) { m_numberedFields = fields; }

    // --- filter -----------------------------------------------------------------------------------------
    /// Parses at once: throws DataSetError on a malformed text or an unknown field (when fields exist).
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    /// Tells whether a row of the dataset would pass the filter text and onFilterRecord.
    bool rowPassesFilter(int physicalRow) const;

    // --- searching and aggregates -------------------------------------------------------------------
    bool locate(const QString& keyFields, const QVector<Value>& keyValues, LocateOptions options = {});
    bool locate(const QString& keyField, const Value& keyValue, LocateOptions options = {}) {
        return locate(keyField, QVector<Value>{keyValue}, options);
    }
    /// The result field's value in the first visible row matching exactly; Null when none. The cursor stays.
    Value lookup(const QString& keyFields, const QVector<Value>& keyValues, const QString& resultField) const;
    Value lookup(const QString& keyField, const Value& keyValue, const QString& resultField) const {
        return lookup(keyField, QVector<Value>{keyValue}, resultField);
    }
    /// Several result fields "A;B"; empty when no row matches.
    QVector<Value> lookupValues(const QString& keyFields, const QVector<Value>& keyValues,
                                const QString& resultFields) const;
    /// "SUM(F)", "COUNT(F)", "COUNT(*)", "MIN(F)", "MAX(F)", "AVG(F)" over the visible rows, Null skipped.
    /// SUM of Integer gives Integer, of Currency Currency, else Float; Null when no value was seen.
    Value aggregate(const QString& expression) const;

    // --- controls and signals -------------------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- fast access for grid models ------------------------------------------------------------------
    int visibleRowCount() const { return static_cast<int>(m_view.size()); }
    /// Changes whenever the rows the view shows or their values may have changed; a new order of the same
    /// rows leaves it, so that what a view works out over the rows (footer sums) outlives a sort.
    quint64 contentVersion() const { return m_contentVersion; }
    /// Changes only when the rows are read or replaced wholesale (opened, refreshed, emptied, closed, set
    /// or loaded); a filter, an order or an edit leaves it: what a view fits its columns to came anew.
    quint64 rowsVersion() const { return m_rowsVersion; }
    /// The row's stored value; the edit buffer for the row being edited or inserted.
    Value valueAt(int visibleRow, int fieldIndex) const;
    /// The same as valueAt (rows are stored by column, so there is no stored Value to refer to).
    Value valueRef(int visibleRow, int fieldIndex) const { return valueAt(visibleRow, fieldIndex); }
    /// Writes data fields of a visible row in browse mode as edit, setting and post would leave them
    /// (converted to the field's type, the change logged, calculated fields computed, the row placed under
    /// the index and filter), without the edit cycle's handlers and per-field events: for passes that
    /// rewrite many rows. A row whose values stay is left untouched. rowChanged is emitted unless controls
    /// are disabled; under an index or filter the row may move, and the view is notified as reset.
    void setValuesAt(int visibleRow, const QVector<int>& fieldIndexes, const QVector<Value>& values);
    QString displayTextAt(int visibleRow, int fieldIndex) const;
    UpdateStatus updateStatusAt(int visibleRow) const;
    Bookmark bookmarkAt(int visibleRow) const;
    /// Moves the cursor (posting a pending edit first, as scrolling does).
    void setCurrentRow(int visibleRow);
    int currentRow() const { return m_cur; }

    // --- files ----------------------------------------------------------------------------------------
    /// Our own versioned binary format: fields, rows, change-log state, index definitions.
    QByteArray saveToBytes() const;
    void loadFromBytes(const QByteArray& bytes);
    void saveToFile(const QString& path) const;
    void loadFromFile(const QString& path);

    // --- event handlers ---------------------------------------------------------------------------------
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
    Handler beforeCancel, afterCancel, beforeDelete, afterDelete, beforeScroll, afterScroll;
    Handler onNewRecord;
    /// Fills Calculated and InternalCalc fields; runs in CalcFields state with the row as the active record.
    Handler onCalcFields;
    /// Answers whether the active record stays visible (with filtered on).
    std::function<bool(ClientDataSet&)> onFilterRecord;

    // --- used by Field ----------------------------------------------------------------------------------
    /// The record Field::value reads: edit buffer, row being calculated or filtered, or the current row.
    Value activeValue(int fieldIndex) const;
    void setActiveValue(int fieldIndex, const Value& v);
    Value activeOldValue(int fieldIndex) const;

Q_SIGNALS:
    /// Rows, fields, order or filter changed wholesale; models reset.
    void dataReset();
    void rowChanged(int visibleRow);
    void rowInserted(int visibleRow);
    void rowRemoved(int visibleRow);
    void currentChanged(int visibleRow);
    void stateChanged();

private:
    void startInsert(int pos, int physicalRow);
    struct RowMeta {
        UpdateStatus status = UpdateStatus::Unmodified;
        bool dead = false; // deleted (and logged, if needed) or never posted; kept so bookmarks stay stable
    };

public:
    /// A changed or deleted row's cells as read, only those changed since: the others are as the table
    /// holds them. A row is mostly changed in a cell or two, and a whole copy of each was most of a big
    /// save's work (made, compared cell by cell, freed).
    struct OriginalCells {
        QVarLengthArray<int, 2> fields;
        QVarLengthArray<Value, 2> values;
        const Value* find(int field) const {
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (fields[i] == field)
                    return &values[i];
            return nullptr;
        }
        /// The cell as read, the first time it changes.
        void keep(int field, const Value& read) {
            if (!find(field)) {
                fields.append(field);
                values.append(read);
            }
        }
    };
    /// The cells as read of the modified and deleted rows, by physical row. Kept side by side in one list
    /// and found by a small index: a save of a thousand changed rows frees them at once (in a hash of
    /// their own they took a node and a scattered free each).
    class OriginalLog {
    public:
        const OriginalCells* find(int phys) const {
            const auto it = m_slot.constFind(phys);
            return it == m_slot.constEnd() ? nullptr : &m_cells[it.value()].cells;
        }
        OriginalCells value(int phys) const {
            const OriginalCells* c = find(phys);
            return c ? *c : OriginalCells();
        }
        /// The row's cells, made empty when it has none yet.
        OriginalCells& operator[](int phys) {
            const auto it = m_slot.constFind(phys);
            if (it != m_slot.constEnd())
                return m_cells[it.value()].cells;
            m_slot.insert(phys, int(m_cells.size()));
            m_cells.push_back({phys, OriginalCells()});
            return m_cells.back().cells;
        }
        void insert(int phys, const OriginalCells& cells) { (*this)[phys] = cells; }
        OriginalCells take(int phys) {
            const auto it = m_slot.constFind(phys);
            if (it == m_slot.constEnd())
                return OriginalCells();
            const int at = it.value();
            OriginalCells out = std::move(m_cells[at].cells);
            m_slot.erase(it);
            if (at != m_cells.size() - 1) {
                m_cells[at] = std::move(m_cells.back());
                m_slot[m_cells[at].phys] = at;
            }
            m_cells.pop_back();
            return out;
        }
        void remove(int phys) { take(phys); }
        void clear() {
            m_slot.clear();
            m_cells.clear();
        }

    private:
        struct Kept {
            int phys = -1;
            OriginalCells cells;
        };
        QHash<int, int> m_slot;
        QVector<Kept> m_cells;
    };
    /// The stored rows and their change log (an edit not yet posted is not part of them): what
    /// restoreRows puts back when a save whose packet the server took is rolled back after it. Unlike
    /// saveToBytes it encodes nothing (a copy of the columns); fields and indexes must stay as they are.
    struct RowsMark {
        RowTable rows;
        QVector<RowMeta> meta;
        OriginalLog original;
        QVector<int> natural;
    };
    RowsMark markRows() const;
    /// Puts back the rows and change log of mark, keeping the current row where it still is.
    void restoreRows(const RowsMark& mark);

private:
    void checkActive() const;
    void checkBrowse(const char* what) const;
    void setState(DataSetState s);
    void bindFields(const QVector<FieldDef>& defs, QVector<int>* map);
    void loadPacket(DataPacket&& packet);
    void resetRows();
    void rebuildView(int keepPhys);
    void sortView();
    std::vector<TableSort::Key> sortKeys() const;
    bool passes(int phys) const;
    bool recordPasses(int phys) const;
    int physAt(int visibleRow) const { return m_view.at(visibleRow); }
    int curPhys() const { return m_cur >= 0 && m_cur < m_view.size() ? m_view.at(m_cur) : -1; }
    int viewPosOf(int phys) const;
    void invalidatePos() {
        m_posValid = false;
        m_viewRun = -1;
    }
    /// The view holds consecutive rows, m_view[0], m_view[0] + 1, ... (a table neither filtered nor
    /// sorted), so that passes over a column can read it straight along.
    bool viewIsRun() const;
    /// The same of m_natural (the rows a filter picks from): worked out once after m_natural changed.
    bool naturalIsRun() const;
    void naturalChanged() { m_naturalRun = -1; }
    void moveTo(int visibleRow, bool scrollHandlers = true);
    void calcRow(Row& row);
    bool calcValues(int phys);
    void calcStored(int phys);
    void calcAll();
    int placeInView(int phys, int hint);
    void notifyReset();
    void emitReset();
    /// The view built again for a new order, its content counted as changed only if other rows show.
    void reorderView();
    void notifyCurrent();
    Row blankRow() const;
    void compileFilter();
    bool rowMatches(int phys, const QVector<int>& fields, const QVector<Value>& values,
                    LocateOptions o) const;
    int findVisible(const QString& keyFields, const QVector<Value>& keyValues, LocateOptions o) const;
    QVector<int> dataFieldIndexes() const;
    void writeApplied(int phys, const Row& applied, const Row& sent, const QVector<const Field*>& fields);
    std::vector<TableColumn::Kind> columnKinds() const;
    void setStoredRow(int phys, const Row& row);

    std::vector<std::unique_ptr<Field>> m_fields;
    /// Field positions by the case-insensitive hash of their names; rebuilt when the fields change.
    mutable QMultiHash<size_t, int> m_fieldIndex;
    mutable bool m_fieldIndexValid = false;
    struct NameHit {
        const QChar* text = nullptr;
        size_t index = 0;
    };
    mutable std::array<NameHit, 16> m_nameHits;
    RowTable m_rows;         // every row ever held, by physical position (the bookmark)
    QVector<RowMeta> m_meta; // per physical row
    OriginalLog m_original;  // the cells as read of modified and deleted rows
    /// A modified or deleted row as read.
    Row originalRow(int phys) const;
    /// Notes the cells of row that differ from those the table holds at phys, as read (before they are
    /// stored); the row counts as modified once one does.
    void keepChangedCells(int phys, const Row& row);
    /// A modified row as a sparse update (RowChange::cells); positions are the packet's fields' own,
    /// carried those of keys and the parent. False, c untouched, for a row without its key.
    /// packetPosition: per field, its position in the packet (-1 for a calculated one).
    bool sparseChange(int phys, const OriginalCells& read, const QVector<int>& positions,
                      const QVector<int>& packetPosition, const QVector<int>& carried,
                      const QVector<FieldDef>& fields, RowChange& c) const;
    /// Puts a modified or deleted row's changed cells back as read.
    void restoreOriginal(int phys, const OriginalCells& cells);
    QVector<int> m_natural;                // live physical rows in arrival order
    mutable signed char m_naturalRun = -1; // naturalIsRun(), -1 after naturalChanged()
    QVector<int> m_view;                   // visible physical rows in index order
    mutable QVector<int> m_pos;            // physical row -> view position, -1 when hidden
    mutable bool m_posValid = false;
    mutable signed char m_viewRun = -1; // viewIsRun() once worked out after a change, -1 until then

    DataSetState m_state = DataSetState::Inactive;
    DataSetState m_savedState = DataSetState::Inactive;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    Row m_buffer;                // edit / insert buffer
    int m_editPhys = -1;         // physical row being edited or inserted
    int m_tempPhys = -1;         // stored row being filtered
    Row* m_calcTarget = nullptr; // the edit buffer being calculated, or
    int m_calcPhys = -1;         // the stored row being calculated, its calculated fields in
    Row m_calcValues;

    DataProvider* m_provider = nullptr;
    QString m_providerName;
    Params m_params;
    // A read sent by prefetch(), with what it was sent for.
    quint64 m_ticket = 0;
    DataProvider* m_ticketProvider = nullptr;
    QString m_ticketName;
    Params m_ticketParams;
    bool m_readOnly = false;
    bool m_logChanges = true;
    ApplyResult m_lastApply;

    QVector<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    QString m_numberedFields;

    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpression> m_filterExpr;
    /// The last filter texts parsed over the current fields, the latest first: a title filter set again
    /// (cleared and typed anew) is not parsed again. Forgotten whenever the fields change.
    std::vector<std::pair<QString, std::shared_ptr<FilterExpression>>> m_parsedFilters;

    int m_disableCount = 0;
    quint64 m_contentVersion = 0;
    quint64 m_rowsVersion = 0;
};

/// Holds a dataset's controls disabled for a scope.
class ControlsDisabler {
public:
    explicit ControlsDisabler(ClientDataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabler() { m_ds.enableControls(); }
    ControlsDisabler(const ControlsDisabler&) = delete;
    ControlsDisabler& operator=(const ControlsDisabler&) = delete;

private:
    ClientDataSet& m_ds;
};

} // namespace ravel
