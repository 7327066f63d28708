#pragma once

#include "archive/model/BatchVisa.h"
#include "core/model/TOperParamz.h"
#include "core/model/TParamBlnc.h"
#include "platform/data/Value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

class ArcModel;
class DataModule;
namespace ravel {
class ClientDataSet;
}

/// The archive's actions on operations without a window: which operations of the grid's rows a batch
/// takes, the server calls per operation, and what changes in the local rows. Rows are the dataset's
/// visible rows (0-based); an operation with several rows is taken once. The right of each action is
/// asked here for each operation as well as by the server, so the user's rows stay as the server keeps them.
class ArcActionsModel {
public:
    /// An operation of a batch and its kind.
    using Oper = VisaOper;
    /// How a batch ended: operations the server changed and those it refused.
    struct Outcome {
        QList<qint64> done;
        QList<qint64> refused;
    };
    /// Position i (0-based) of n, with the text of the progress window.
    using Progress = std::function<void(int i, int n, const QString& text)>;

    /// dm: the session whose user, rights and connection the actions use.
    ArcActionsModel(DataModule& dm, ArcModel& arc);
    /// Over the rows of a host without the archive's model (the light archive): the host reloads its rows
    /// after a batch, nothing is changed in them here.
    ArcActionsModel(DataModule& dm, std::function<ravel::ClientDataSet*()> rows);

    Progress progress;

    // The lists of the batches, in the order of the rows given.
    /// Unvisaed operations of open days that are neither reservations nor rate differences; those of
    /// closed days go to closedDays when given.
    QVector<Oper> visaList(const QVector<int>& rows, QVector<Oper>* closedDays = nullptr) const;
    /// Visaed operations of open days, kinds 0 and above, whose visa right the user holds.
    QList<qint64> unvisaList(const QVector<int>& rows) const;
    /// The selected operations of open days and kinds 0 and above; only those the user may delete (the
    /// kind's right, and for a visaed one the visa right too). The current row counts only when selected.
    QList<qint64> deleteList(const QVector<int>& rows) const;
    /// Unvisaed operations of the rows.
    QList<qint64> unvisaedList(const QVector<int>& rows) const;

    /// Opens each listed operation for its automatic visa while the archive's batch runs; answers how many
    /// were opened. The editor refusing a visa stops the archive's batch (its message clears the flag).
    int runVisa(const QVector<Oper>& list, const std::function<void(const Oper&)>& open);
    using VisaRun = ::VisaRun;
    using GoOn = BatchVisa::GoOn;
    using EditorVisa = BatchVisa::EditorVisa;
    /// The batch visa (BatchVisa) of the listed operations; the editor refusing a visa ends it through the
    /// archive's stop message as well.
    VisaRun runVisaChecked(const QVector<Oper>& list, const EditorVisa& inEditor, const GoOn& goOn = {});
    /// Removes the visas in one server call that checks each operation as the single removal does; the
    /// removed ones are cleared in the local rows in one pass, the refused ones are left as they are.
    /// Nothing is read again.
    Outcome runUnvisa(const QList<qint64>& ids);
    /// Deletes the operations, each with its visa removal in one server transaction so a refused deletion
    /// leaves its visa; the deleted ones leave the local rows, the refused ones stay.
    Outcome runDelete(const QList<qint64>& ids);
    /// The nature of the operations' sums (0, 1 or -1), while the archive's batch runs.
    Outcome runKoeff(int value, const QList<qint64>& ids);
    /// Assigns (user) or releases (Null) the checker: of the current operation when nothing is selected,
    /// else of the selected free rows (assigning) or of the user's own (releasing).
    Outcome setChecker(const ravel::Value& user, qint64 currentId, const QVector<int>& rows);
    /// Marks (-1) or clears (0) the error mark; true when the server did.
    bool setState(qint64 id, int state);
    /// Visas one operation as the user; true when the server did.
    bool visaOne(qint64 id, const ravel::Value& user);
    /// Removes one operation's visa; on success clears it in the local rows.
    bool unvisaOne(qint64 id);

    /// The object a row's report is over.
    enum class RowReport { Account, Counterparty, Warehouse };
    /// The parameters of the report over the current row's object on the operation's day; the warehouse's
    /// report takes the row's business and ware as well.
    static TParamBlnc reportParams(const ravel::ClientDataSet& ds, RowReport report);

private:
    const ravel::ClientDataSet& rows() const;
    bool& batchRunning();
    ravel::Value at(int row, const char* field) const;
    qint64 idAt(int row) const;
    bool visaedAt(int row) const;
    bool blockedAt(int row) const;
    int kindAt(int row) const;
    /// The user holds the right in the business; asked once per right and business in a batch.
    bool holds(int func, const ravel::Value& business) const;
    int visaFuncAt(int row) const;
    void step(int i, int n, const QString& text) const;
    ravel::Value call(QLatin1StringView method, std::initializer_list<ravel::Value> args) const;

    DataModule& m_dm;
    ArcModel* m_arc = nullptr;
    std::function<ravel::ClientDataSet*()> m_rows;
    bool m_ownBatch = false;
    mutable QHash<QPair<int, qint64>, bool> m_rights;
};
