/*
 * Moves a universal filter between its in-memory state, the filter server and an ini-style file.
 * The state holds one general task, stored as set -1, and additional sets stored from 0 up. Both
 * loaders build fresh tasks through NewTaskFor, fill them with AddCondition and assign the state
 * only once reading has succeeded, so a failed read leaves it as it was. Saving walks the same
 * tasks and either sends server calls inside one transaction or writes one ini section per task;
 * conditions with a null Target are passed over.
 */
#include "filter/model/UFSavedFilter.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Error.h"
#include "platform/data/RewordedError.h"
#include "platform/net/ServerConnection.h"
#include "platform/settings/IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <limits>

using namespace ravel;

namespace {

// The filter server keeps no more sets than a search takes; a file may not make the window build more.
constexpr int SavedMaxSets = 32;
// Far beyond what a person composes, and what keeps a crafted file from building a million conditions.
constexpr int SavedMaxConditions = 1000;
// A filter file is a few kilobytes; anything far larger is no filter file.
constexpr qint64 SavedMaxFileBytes = 4 * 1024 * 1024;

const QString SectionGeneral = QStringLiteral("general");
const QString KeyBusiness = QStringLiteral("BSN");
const QString KeyCount = QStringLiteral("Count");

// The general task is set -1, so its section is FLT-1; additional sets are FLT0, FLT1 and so on.
// Writer and reader both go through this function and must keep doing so.
QString savedSection(int set) {
    return QStringLiteral("FLT") + QString::number(set);
}

// The conditions of a set share one section and are told apart by the index at the end of the key:
// Par12 is Par1 of condition 2.
QString savedKey(const char* word, int i) {
    return QLatin1String(word) + QString::number(i);
}

// The cell of a packet row by field name; Null when the provider has no such field.
Value savedCell(const DataPacket& p, const Row& row, const QString& field) {
    const int i = p.fieldIndex(field);
    return i < 0 ? Value() : row.at(i);
}

// Connection errors are not caught here; LoadSavedFilter rewords them for all its reads at once.
DataPacket savedRead(ServerConnection& c, const QString& provider, qint64 id) {
    Params params;
    setParam(params, QStringLiteral("@id_Filter"), Value(id));
    return c.openProvider(provider, params);
}

// An id text of a file: empty is Null, a whole number within the universe's ids is that id, anything else
// is no id (the condition is dropped).
std::optional<Value> savedFileId(const QString& text) {
    // Two kinds of nothing are kept apart: an optional holding Null for an empty text, and nullopt
    // for a bad one. So "12" gives 12, "" gives Null, and "4x" or "3000000000" gives nullopt.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Value();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return Value(n);
}

// Null becomes an empty text, which savedFileId reads back as Null. This is ordinary for id_Prop,
// since a condition on an object itself has no property id.
QString savedIdText(const Value& v) {
    return v.isNull() || v.isUnassigned() ? QString() : QString::number(v.toInt());
}

// The ini reader trims a value and takes one pair of quotes off it: a value it would change is written
// quoted, so that it reads back as typed.
QString savedFileValue(const QString& value) {
    // An ini value ends with its line and quotes cannot carry a break, so the value is refused;
    // the message shows its first 40 characters.
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw Error(ufsavetext::LineBreakInValue.arg(value.left(40)));
    // The size check keeps a lone quote mark, whose front and back are the same character, from
    // counting as a pair.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    if (value != value.trimmed() || quoted)
        return u'"' + value + u'"';
    return value;
}

void savedWriteSet(IniFile& ini, int set, const TTaskMasterClass& task) {
    const QString section = savedSection(set);
    ini.writeInteger(section, KeyCount, task.FilterCount());
    for (int i = 0; i < task.FilterCount(); ++i) {
        const TFilterData& f = *task.GetFilter(i);
        if (!f.Target)
            continue;
        // The accessors answer for objects and properties alike: a property gives its owner's
        // object and relation ids beside its own id.
        ini.writeString(section, savedKey("id_Obj", i), savedIdText(f.Target->GetObjID()));
        ini.writeString(section, savedKey("id_Prop", i), savedIdText(f.Target->GetPropID()));
        ini.writeString(section, savedKey("id_Rel", i), savedIdText(f.Target->GetRelID()));
        ini.writeInteger(section, savedKey("CondCode", i), f.CondCode);
        ini.writeString(section, savedKey("Par1", i), savedFileValue(f.Par1));
        // GetPar2, not Par2: a second value left over from a two-value code is not written under
        // another code.
        ini.writeString(section, savedKey("Par2", i), savedFileValue(f.GetPar2()));
    }
}

void savedReadSet(const IniFile& ini, int set, TTaskMasterClass& task) {
    const QString section = savedSection(set);
    // The presence of id_Obj decides whether there is a condition at i: reading ends at the first
    // index without it, or after index 999.
    for (int i = 0; i < SavedMaxConditions && ini.valueExists(section, savedKey("id_Obj", i)); ++i) {
        const std::optional<Value> obj = savedFileId(ini.readString(section, savedKey("id_Obj", i)));
        const std::optional<Value> prop = savedFileId(ini.readString(section, savedKey("id_Prop", i)));
        const std::optional<Value> rel = savedFileId(ini.readString(section, savedKey("id_Rel", i)));
        const qint64 code = ini.readInteger(section, savedKey("CondCode", i), 0);
        // The code is compared as qint64, before the cast to int, so a huge number cannot wrap
        // into a valid code. A bad condition is dropped alone and the loop goes on.
        if (!obj || !prop || !rel || code < 0 || code > condcode::NotInList)
            continue;
        AddCondition(task, *prop, *obj, *rel, static_cast<int>(code),
                     ini.readString(section, savedKey("Par1", i)),
                     ini.readString(section, savedKey("Par2", i)));
    }
}

// Refuses what no filter file holds before the ini reader sees it: a missing or huge file, bytes that are no
// UTF-8 text, NULs.
void savedCheckFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ufsavetext::CannotOpenFile.arg(path));
    // The size is tested before readAll, so a huge file is never pulled into memory.
    if (file.size() > SavedMaxFileBytes)
        throw Error(ufsavetext::NotAFilterFile.arg(path));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError is meaningful only after the decode. NUL is valid UTF-8, so the decoder accepts it
    // and it needs a test of its own.
    if (utf8.hasError() || bytes.contains('\0'))
        throw Error(ufsavetext::NotAFilterFile.arg(path));
}

} // namespace

// Both loaders must be settled before NewTask, which calls m_universe at once. The default ones
// capture this and read Connection and UnivID when called; the class cannot be copied, so the
// pointer stays right. BusinessID is still -1 here, so the first General gets no business names.
UFFilterState::UFFilterState(ServerConnection* connection, int univ, UniverseLoader universe,
                             NamesLoader names)
    : Connection(connection), UnivID(univ), m_universe(std::move(universe)), m_names(std::move(names)) {
    if (!m_universe)
        m_universe = [this](TTaskMasterClass& task) { LoadFilterObjects(*Connection, UnivID, task); };
    if (!m_names)
        m_names = [this](TTaskMasterClass& task, const Value& business) {
            LoadExtDataNames(business, *Connection, task);
        };
    General = NewTask();
}

UFFilterState::~UFFilterState() = default;

// The universe goes in first because the names are put on properties it brings. The loaders run
// anew for each task: loading a general task and three sets calls m_universe four times.
std::unique_ptr<TTaskMasterClass> UFFilterState::NewTaskFor(qint64 business) const {
    auto task = std::make_unique<TTaskMasterClass>(Connection);
    m_universe(*task);
    if (business > 0)
        m_names(*task, Value(business));
    return task;
}

// Serves a task that already exists, where NewTaskFor would build another one.
void UFFilterState::LoadNames(TTaskMasterClass& task) const {
    if (BusinessID > 0)
        m_names(task, Value(BusinessID));
}

// General is not among the sets and stays. Modified is not touched here.
void UFFilterState::FreeSets() {
    Sets.clear();
}

// Takes the row out and puts it back at its new place, so moving 0 to 2 turns a, b, c into b, c,
// a. A move to the same place or out of range does nothing and leaves Modified alone.
void UFFilterState::MoveGroup(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= Groups.size() || to >= Groups.size())
        return;
    Groups.move(from, to);
    Modified = true;
}

// Only the conditions are freed; the task keeps its objects and properties.
void UFFilterState::ClearGeneral() {
    General->ClearFilters();
    Modified = true;
}

// Reads into locals and assigns the state after the try block. For id -1 nothing is read: name,
// sets, groups and aggregates become empty, while BusinessID and the present General, conditions
// included, stay.
void LoadSavedFilter(UFFilterState& filter, qint64 id) {
    QString name;
    qint64 business = filter.BusinessID;
    std::unique_ptr<TTaskMasterClass> general;
    std::vector<std::unique_ptr<TTaskMasterClass>> sets;
    QVector<UFGroupRow> groups;
    QVector<UFAggRow> aggs;
    if (id != -1) {
        try {
            ServerConnection& c = *filter.Connection;
            const DataPacket head = savedRead(c, names::provider::dsFltProp, id);
            // Thrown inside the try, so it gets the same wording as a server error.
            if (head.rows.isEmpty())
                throw Error(QStringLiteral("Фильтр %1 не найден").arg(id));
            name = savedCell(head, head.rows.first(), QStringLiteral("Name")).toString();
            const Value headBusiness = savedCell(head, head.rows.first(), QStringLiteral("id_business"));
            // One packet brings the conditions of all sets, and the set list says which sets
            // exist. Each listed set picks its rows by CondNum, so a set without conditions still
            // becomes a task.
            const DataPacket conds = savedRead(c, names::provider::dsCond, id);
            const DataPacket setList = savedRead(c, names::provider::dsCondList, id);
            const int condNum = conds.fieldIndex(QStringLiteral("CondNum"));
            for (const Row& s : setList.rows) {
                const qint64 n = savedCell(setList, s, QStringLiteral("CondNum")).toInt();
                // The general task is exempt from the limit, so it loads even when listed after 32
                // other sets.
                if (n != -1 && static_cast<int>(sets.size()) >= SavedMaxSets)
                    continue;
                business = headBusiness.isNull() ? -1 : headBusiness.toInt();
                std::unique_ptr<TTaskMasterClass> task = filter.NewTaskFor(business);
                for (const Row& r : conds.rows) {
                    if (r.at(condNum).toInt() != n)
                        continue;
                    AddCondition(*task, savedCell(conds, r, QStringLiteral("id_Prop")),
                                 savedCell(conds, r, QStringLiteral("id_Obj")),
                                 savedCell(conds, r, QStringLiteral("id_Rel")),
                                 static_cast<int>(savedCell(conds, r, QStringLiteral("CondCode")).toInt()),
                                 savedCell(conds, r, QStringLiteral("Par1")).toString(),
                                 savedCell(conds, r, QStringLiteral("Par2")).toString());
                }
                if (n == -1)
                    general = std::move(task);
                else
                    sets.push_back(std::move(task));
            }
            const DataPacket grp = savedRead(c, names::provider::dsGrp, id);
            for (const Row& r : grp.rows)
                groups.append({savedCell(grp, r, QStringLiteral("id_Rel")),
                               savedCell(grp, r, QStringLiteral("id_Obj")),
                               savedCell(grp, r, QStringLiteral("id_Prop"))});
            const DataPacket agg = savedRead(c, names::provider::dsAggs, id);
            for (const Row& r : agg.rows)
                aggs.append({savedCell(agg, r, QStringLiteral("id_Rel")),
                             savedCell(agg, r, QStringLiteral("id_Prop")),
                             savedCell(agg, r, QStringLiteral("AggCode"))});
        } catch (const Error& e) {
            throw RewordedError(e, ufsavetext::ReadFailed + e.message());
        }
    }
    filter.FilterID = id;
    filter.FilterName = name;
    filter.BusinessID = business;
    // Without a -1 row in the set list the present General is kept and only emptied, so the state
    // still has a general task.
    if (general)
        filter.General = std::move(general);
    else if (id != -1)
        filter.General->ClearFilters();
    filter.Sets = std::move(sets);
    filter.Groups = groups;
    filter.Aggs = aggs;
    filter.Modified = false;
}

namespace {
/// A method answered -1: the save's own refusal, said in its own words.
class SaveRefused : public Error {
public:
    SaveRefused() : Error(ufsavetext::SaveFailed) {}
};

// Call it only inside a catch handler: the bare throw rethrows the exception in hand, and with
// none it ends the program. SaveRefused already carries the save's text, so it is caught first and
// gets no prefix.
std::exception_ptr savedFailure() {
    try {
        throw;
    } catch (const SaveRefused&) {
        return std::current_exception();
    } catch (const std::exception& e) {
        return std::make_exception_ptr(
            RewordedError(e, ufsavetext::SaveFailed + QStringLiteral(": ") + RewordedError::messageOf(e)));
    } catch (...) {
        return std::current_exception();
    }
}
} // namespace

// The checks run in this order before anything is sent, and the first to fail decides the answer.
// The failure slot is emptied first, so it holds an error only after Failed.
UFSaveResult SaveFilterOnServer(UFFilterState& filter, const QString& nameEdit, std::exception_ptr* failure) {
    if (failure)
        *failure = nullptr;
    if (filter.BusinessID <= 0)
        return UFSaveResult::NoBusiness;
    if (nameEdit.trimmed().isEmpty())
        return UFSaveResult::NoName;
    if (filter.Sets.empty() && filter.General->FilterCount() == 0)
        return UFSaveResult::NoConditions;
    ServerConnection* c = filter.Connection;
    const Value business(filter.BusinessID);
    // The typed name stays in the state even when the save fails; only the id is put back.
    filter.FilterName = nameEdit;
    const bool wasNew = filter.FilterID == -1;
    // Turns an answer of -1 into an exception, so a refusal skips the remaining calls and the
    // commit just as a connection error does.
    auto must = [](const Value& answer) {
        if (answer.toInt() == -1)
            throw SaveRefused();
    };
    // Captures filter by reference, so a new filter's conditions go out under the id FLT_FilterAdd
    // has just given.
    auto writeConditions = [&](const TTaskMasterClass& task, int set) {
        for (int i = 0; i < task.FilterCount(); ++i) {
            const TFilterData& f = *task.GetFilter(i);
            if (!f.Target)
                continue;
            must(c->call(names::method::FLT_CondAdd2,
                         {Value(filter.FilterID), f.Target->GetObjID(), f.Target->GetPropID(),
                          f.Target->GetRelID(), Value(qint64(f.CondCode)), f.Par1, f.GetPar2(),
                          Value(qint64(set))}));
        }
    };
    try {
        // Made inside the try, so the guard is already destroyed when the handler runs, and a
        // transaction that cannot start is a failed save too.
        ServerTransGuard trans(c, ServerTransObject::Filter);
        if (wasNew) {
            const Value id = c->call(names::method::FLT_FilterAdd,
                                     {filter.FilterName, Value(qint64(filter.UnivID)), business});
            must(id);
            // The calls below need the id before the commit. On failure the handler sets it back
            // to -1, so the next try adds the filter again instead of editing an id that was
            // rolled back.
            filter.FilterID = id.toInt();
        } else {
            // An existing filter is sent whole, not as a difference: the clear call must precede
            // the adds below.
            must(c->call(names::method::FilterClear, {Value(filter.FilterID)}));
            must(c->call(names::method::FLT_FilterEdit,
                         {Value(filter.FilterID), filter.FilterName, business}));
        }
        for (const UFGroupRow& g : std::as_const(filter.Groups))
            must(c->call(names::method::FLT_GroupAdd,
                         {Value(filter.FilterID), g.id_Rel, g.id_Obj, g.id_Prop}));
        for (const UFAggRow& a : std::as_const(filter.Aggs))
            must(
                c->call(names::method::FLT_AggAdd, {Value(filter.FilterID), a.id_Rel, a.id_Prop, a.AggCode}));
        writeConditions(*filter.General, -1);
        for (size_t n = 0; n < filter.Sets.size(); ++n)
            writeConditions(*filter.Sets[n], static_cast<int>(n));
        // Must stay the last step of the try, after the last condition has been accepted.
        trans.Commit();
    } catch (...) {
        if (wasNew)
            filter.FilterID = -1;
        if (failure)
            *failure = savedFailure();
        return UFSaveResult::Failed;
    }
    filter.Modified = false;
    return UFSaveResult::Saved;
}

void WriteFilterFile(const UFFilterState& filter, const QString& path) {
    IniFile ini(path);
    // Starts from empty text, so sections of sets that no longer exist do not linger.
    ini.setText(QString());
    ini.writeInteger(SectionGeneral, KeyBusiness, filter.BusinessID > 0 ? filter.BusinessID : -1);
    savedWriteSet(ini, -1, *filter.General);
    for (size_t n = 0; n < filter.Sets.size(); ++n)
        savedWriteSet(ini, static_cast<int>(n), *filter.Sets[n]);
    if (!ini.save())
        throw Error(ufsavetext::CannotWriteFile.arg(path));
}

void ReadFilterFile(UFFilterState& filter, const QString& path) {
    savedCheckFile(path);
    IniFile ini(path);
    ini.load();
    if (!ini.sectionExists(SectionGeneral))
        throw Error(ufsavetext::NotAFilterFile.arg(path));
    qint64 business = ini.readInteger(SectionGeneral, KeyBusiness, -1);
    if (business <= 0)
        business = -1;
    // Made before any section is looked at, so a file with only the general section gives an empty
    // task rather than a null one.
    std::unique_ptr<TTaskMasterClass> general = filter.NewTaskFor(business);
    std::vector<std::unique_ptr<TTaskMasterClass>> sets;
    // Sets are read in order up to the first one missing; without the general section none is read.
    for (int n = -1; n < SavedMaxSets && ini.sectionExists(savedSection(n)); ++n) {
        // Pass -1 borrows the general task and hands it back below; each later pass makes its own.
        // Passes 0 to 31 allow 32 sets.
        std::unique_ptr<TTaskMasterClass> task = n == -1 ? std::move(general) : filter.NewTaskFor(business);
        savedReadSet(ini, n, *task);
        if (n == -1)
            general = std::move(task);
        else
            sets.push_back(std::move(task));
    }
    filter.BusinessID = business;
    filter.General = std::move(general);
    filter.Sets = std::move(sets);
    // A file read is not a change the user made: it leaves the mark as it was.
}
