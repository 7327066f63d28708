/*
 * Turns rows of an operations grid into batches of distinct operations and carries these out on
 * the server. The list methods read the rows and filter them by kind, visa, closed day and rights;
 * the run methods then go through such a list, report each step and sort the ids into done and
 * refused. Lists hold ids, not row numbers, so they stay valid while runDelete takes rows out of
 * the dataset. When m_arc is set, successful changes are repeated in the local rows; without it
 * those rows stay untouched and the batch flag is the object's own.
 */
#include "archive/model/ArcActionsModel.h"

#include "archive/model/ArcActionTexts.h"
#include "archive/model/ArcModel.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "common/OperRights.h"
#include "common/VisaVerdict.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperStateService.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"

#include <QSet>

using namespace ravel;
namespace T = ArcActionTexts;

namespace {

// An answer counts as true when it is not 0 (the batch loops of old read only -1 as a failure, which let a
// refusal of 0 pass for a success).
bool succeeded(const Value& answer) {
    // Null, 0 and negative answers are all failures: 1 gives true, while 0 and -1 give false.
    return !answer.isNull() && answer.toInt() > 0;
}

// Collects distinct ids in the order they come.
class IdCollector {
public:
    // Answers false for an id already taken, which lets visaList skip the further rows of an
    // operation. Ids 7, 9, 7 are kept as 7, 9.
    bool add(qint64 id) {
        if (m_seen.contains(id))
            return false;
        m_seen.insert(id);
        m_ids.append(id);
        return true;
    }
    const QList<qint64>& ids() const { return m_ids; }

private:
    QSet<qint64> m_seen;
    QList<qint64> m_ids;
};

} // namespace

// The dataset is fetched through arc at every use instead of being stored, so a dataset that arc
// replaces later is followed. arc has to outlive this object.
ArcActionsModel::ArcActionsModel(DataModule& dm, ArcModel& arc)
    : m_dm(dm), m_arc(&arc), m_rows([&arc] { return arc.dataSet(); }) {}

// m_arc stays null here, and every method that changes local rows tests it first. The callback has
// to return a dataset whenever rows are read, since rows() dereferences its result.
ArcActionsModel::ArcActionsModel(DataModule& dm, std::function<ClientDataSet*()> rows)
    : m_dm(dm), m_rows(std::move(rows)) {}

Value ArcActionsModel::call(const QLatin1StringView method, std::initializer_list<Value> args) const {
    return m_dm.rsCA->call(QString(method), args);
}

const ClientDataSet& ArcActionsModel::rows() const {
    return *m_rows();
}

// Returned by reference so that a batch can set the flag and see it cleared by others. With an
// archive it is the archive's own flag, which is how a message shown during the batch can stop it.
bool& ArcActionsModel::batchRunning() {
    return m_arc ? m_arc->FBatchRunning : m_ownBatch;
}

Value ArcActionsModel::at(int row, const char* field) const {
    const ClientDataSet& ds = rows();
    const int i = ds.fieldIndex(QString::fromLatin1(field));
    // A field the dataset lacks and a row outside 0..visibleRowCount()-1 both read as Null, so the
    // list methods need no checks of their own. Without a "CheckDate" field, for instance, each
    // row counts as not visaed.
    return i < 0 || row < 0 || row >= ds.visibleRowCount() ? Value() : ds.valueAt(row, i);
}

qint64 ArcActionsModel::idAt(int row) const {
    return at(row, "id_Oper").toInt();
}

bool ArcActionsModel::visaedAt(int row) const {
    return !at(row, "CheckDate").isNull();
}

bool ArcActionsModel::blockedAt(int row) const {
    return at(row, "Blocked").toBool();
}

int ArcActionsModel::kindAt(int row) const {
    return static_cast<int>(at(row, "OperVid").toInt());
}

bool ArcActionsModel::holds(int func, const Value& business) const {
    // Function 0 stands for no right at all and is refused without asking.
    if (func == 0)
        return false;
    // A Null business is cached under -1, apart from the businesses with an id. The cache is not
    // emptied here: unvisaList and deleteList clear it at their start, and a new caller has to do
    // the same or it may get answers from an earlier batch.
    const QPair<int, qint64> key{func, business.isNull() ? qint64(-1) : business.toInt()};
    const auto it = m_rights.constFind(key);
    if (it != m_rights.constEnd())
        return *it;
    const bool held = m_dm.HasRight(func, business);
    m_rights.insert(key, held);
    return held;
}

// The right is worked out per row, from the kind, the direction and whether id_Repr and
// id_Warehouse are filled, so rows of one selection may need different rights.
int ArcActionsModel::visaFuncAt(int row) const {
    return opright::visaOperFunc(kindAt(row), at(row, "OperTypeIn").toBool(), !at(row, "id_Repr").isNull(),
                                 !at(row, "id_Warehouse").isNull());
}

void ArcActionsModel::step(int i, int n, const QString& text) const {
    if (progress)
        progress(i, n, text);
}

QVector<ArcActionsModel::Oper> ArcActionsModel::visaList(const QVector<int>& rows,
                                                         QVector<Oper>* closedDays) const {
    QVector<Oper> list;
    IdCollector ids;
    for (int i = 0; i < rows.size(); ++i) {
        step(i, rows.size(), T::TxtListing);
        const int r = rows[i];
        const int kind = kindAt(r);
        if (visaedAt(r) || kind == operkind::Reservation || kind == operkind::RateDifference)
            continue;
        // The id is recorded before the closed day is looked at, so an operation with several rows
        // lands in one of the two lists, by its first row that passed the filter above.
        if (!ids.add(idAt(r)))
            continue;
        // Named as the archive shows it: its number column, else its id.
        const Oper o{idAt(r), kind, BatchVisa::titleOf(at(r, "OperNum"), idAt(r), at(r, "DateCreate"))};
        // A closed day's operation would only be refused, and its editor would end the batch.
        if (!blockedAt(r))
            list.append(o);
        else if (closedDays)
            closedDays->append(o);
    }
    return list;
}

QList<qint64> ArcActionsModel::unvisaList(const QVector<int>& rows) const {
    m_rights.clear();
    IdCollector ids;
    for (int r : rows) {
        // The right is tested last, so it is asked only for rows that could be taken at all.
        if (kindAt(r) < 0 || blockedAt(r) || !visaedAt(r) || !holds(visaFuncAt(r), at(r, "id_business")))
            continue;
        ids.add(idAt(r));
    }
    return ids.ids();
}

QList<qint64> ArcActionsModel::deleteList(const QVector<int>& rows) const {
    m_rights.clear();
    IdCollector ids;
    const auto mayDelete = [this](int r) {
        const Value business = at(r, "id_business");
        // An unvisaed operation needs only the right of its kind. A visaed one needs the visa
        // right in the same business too, because runDelete has to remove the visa first.
        return holds(opright::newOperFunc(kindAt(r)), business) &&
               (!visaedAt(r) || holds(visaFuncAt(r), business));
    };
    for (int r : rows)
        if (kindAt(r) >= 0 && !blockedAt(r) && mayDelete(r))
            ids.add(idAt(r));
    return ids.ids();
}

QList<qint64> ArcActionsModel::unvisaedList(const QVector<int>& rows) const {
    IdCollector ids;
    for (int i = 0; i < rows.size(); ++i) {
        step(i, rows.size(), T::TxtListing);
        if (!visaedAt(rows[i]))
            ids.add(idAt(rows[i]));
    }
    return ids.ids();
}

int ArcActionsModel::runVisa(const QVector<Oper>& list, const std::function<void(const Oper&)>& open) {
    batchRunning() = true;
    // Clears the flag on every way out, also when open throws; otherwise the archive would go on
    // believing that a batch runs.
    struct BatchEnd {
        bool& running;
        ~BatchEnd() { running = false; }
    } end{batchRunning()};
    int opened = 0;
    // The flag is read again before each operation, as open may clear it. The operation that
    // stopped the batch is counted: if the second of five clears the flag, the result is 2.
    for (int i = 0; i < list.size() && batchRunning(); ++i) {
        step(i, list.size(), T::TxtVisaing);
        ++opened;
        open(list[i]);
    }
    return opened;
}

ArcActionsModel::VisaRun ArcActionsModel::runVisaChecked(const QVector<Oper>& list,
                                                         const EditorVisa& inEditor, const GoOn& goOn) {
    // BatchVisa gets the address of the same flag that runVisa uses, so a stop through the archive
    // reaches this batch as well.
    BatchVisa batch(m_dm, &batchRunning());
    batch.progress = progress;
    return batch.run(list, inEditor, goOn);
}

ArcActionsModel::Outcome ArcActionsModel::runUnvisa(const QList<qint64>& ids) {
    Outcome out;
    if (ids.isEmpty())
        return out;
    step(0, 1, T::TxtUnvisaing);
    const Value answer = call(names::method::OP_OperDelCheckDateList, {Value(IdPack::pack(ids))});
    // An answer of another length (a refusal of the whole call) counts every operation as refused.
    const QByteArray marks = answer.kind() == Value::Kind::Bytes ? answer.asBytes() : QByteArray();
    const bool answered = marks.size() == ids.size();
    // The answer holds one byte per id in the order sent. For ids 5, 7, 9 with only the second
    // byte differing from Visaed, done becomes 5, 9 and refused 7; here that mark means the visa
    // was removed.
    for (qsizetype i = 0; i < ids.size(); ++i)
        (answered && marks[i] == visaverdict::Visaed ? out.done : out.refused).append(ids[i]);
    if (m_arc && !out.done.isEmpty())
        m_arc->ClearVisaInRows(QSet<qint64>(out.done.begin(), out.done.end()));
    return out;
}

ArcActionsModel::Outcome ArcActionsModel::runDelete(const QList<qint64>& ids) {
    // The local state says which operations carry a visa; the server checks it again either way.
    QSet<qint64> visaed;
    const ClientDataSet& ds = rows();
    // Gathered before the first deletion, because DeleteOperRows changes the rows being read. An
    // id that has no visible row is taken as unvisaed and goes to the plain deletion below.
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (visaedAt(r))
            visaed.insert(idAt(r));
    Outcome out;
    for (int i = 0; i < ids.size(); ++i) {
        step(i, ids.size(), T::TxtDeleting);
        const qint64 id = ids[i];
        bool deleted = false;
        if (visaed.contains(id)) {
            // Each visaed operation has a transaction of its own, so one refusal does not undo the
            // deletions before it. Commit is reached only when both steps succeed, and a refused
            // visa removal means the deletion is not sent.
            ServerTransGuard trans(m_dm.rsCA);
            deleted =
                OperStateService(*m_dm.rsCA).unvisa(id) && succeeded(call(names::method::OP_OperDel, {id}));
            if (deleted)
                trans.Commit();
        } else {
            deleted = succeeded(call(names::method::OP_OperDel, {id}));
        }
        if (deleted) {
            if (m_arc)
                m_arc->DeleteOperRows(id);
            out.done.append(id);
        } else {
            out.refused.append(id);
        }
    }
    return out;
}

ArcActionsModel::Outcome ArcActionsModel::runKoeff(int value, const QList<qint64>& ids) {
    batchRunning() = true;
    struct BatchEnd {
        bool& running;
        ~BatchEnd() { running = false; }
    } end{batchRunning()};
    Outcome out;
    // A stop leaves the remaining ids in neither list, so done and refused together may hold fewer
    // ids than were given.
    for (int i = 0; i < ids.size() && batchRunning(); ++i) {
        step(i, ids.size(), T::TxtProcessing);
        (succeeded(call(names::method::OP__SetKoeff, {value, ids[i]})) ? out.done : out.refused)
            .append(ids[i]);
    }
    return out;
}

ArcActionsModel::Outcome ArcActionsModel::setChecker(const Value& user, qint64 currentId,
                                                     const QVector<int>& rows) {
    QList<qint64> targets;
    // With no rows the current operation is sent without looking at its present checker, so
    // accepting or refusing it is left to the server. An id of 0 or less means there is no current
    // operation, and nothing is sent.
    if (rows.isEmpty()) {
        if (currentId > 0)
            targets.append(currentId);
    } else {
        const qint64 me = m_dm.id_User.toInt();
        IdCollector ids;
        for (int r : rows) {
            const Value checker = at(r, "id_UserChecker");
            // A Null user releases, and then only rows whose checker is the session's user are
            // taken. Otherwise only rows without a checker are, so the call does not replace a
            // colleague who already holds an operation.
            const bool take = user.isNull() ? !checker.isNull() && checker.toInt() == me : checker.isNull();
            if (take)
                ids.add(idAt(r));
        }
        targets = ids.ids();
    }
    Outcome out;
    for (qint64 id : targets)
        (call(names::method::SetUserForOper, {user, id}).toInt() == 1 ? out.done : out.refused).append(id);
    return out;
}

bool ArcActionsModel::setState(qint64 id, int state) {
    // Only -1 sets the mark; any other state clears it.
    return OperStateService(*m_dm.rsCA).mark(id, state == -1);
}

bool ArcActionsModel::visaOne(qint64 id, const Value& user) {
    return OperStateService(*m_dm.rsCA).visa(id, user);
}

bool ArcActionsModel::unvisaOne(qint64 id) {
    if (!OperStateService(*m_dm.rsCA).unvisa(id))
        return false;
    // The local visa is cleared only after the server agreed, so a refusal leaves the row as it
    // was.
    if (m_arc)
        m_arc->ClearVisaInRows(id);
    return true;
}

TParamBlnc ArcActionsModel::reportParams(const ClientDataSet& ds, RowReport report) {
    TParamBlnc p;
    // The defaults come first, so the fields set below are not overwritten and those a report does
    // not use keep their initial values.
    InitParamBlnc(p);
    const auto value = [&ds](const char* field) {
        return ds.fieldByName(QString::fromLatin1(field))->value();
    };
    switch (report) {
    case RowReport::Account:
        p.id_Acc = value("id_Acc");
        break;
    case RowReport::Counterparty:
        p.id_ContrAgent = value("id_ContrAgent");
        break;
    case RowReport::Warehouse:
        p.id_business = value("id_business");
        p.id_Goods = value("id_Goods");
        p.id_Warehouse = value("id_Warehouse");
        break;
    }
    // Both ends take the operation's own date, which makes the report's period that single day.
    p.DateFrom = p.DateTo = value("DateCreate");
    return p;
}
