/*
 * Sets or removes visas on a packed list of operations in one pass and answers one byte per id.
 * Both handlers put the ids into temp.tmp_VisaList, read the operations back in list order through
 * listedOpers, and let StateCheck decide on state and right; visaList may also ask VisaCheckRule
 * for the editor's verdict. Operations that need a change are gathered in temp.tmp_VisaWrite, and
 * OperRecord::recordMany writes them after the reading is over. The position in the list links
 * everything: it is the key in the temp table and the index in the answer.
 */
#include "server/main/operations/VisaBatch.h"

#include "common/IdPack.h"
#include "common/Names.h"
#include "common/OperRights.h"
#include "common/VisaVerdict.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/VisaCheckRule.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <QHash>
#include <QPair>

namespace ravel::server {

namespace {

// Refused stays qualified: the families' own Refused answer would hide it.
using namespace visaverdict;

// Bad input throws and is not answered with refusals, because without a readable list there is no
// number of bytes to answer with.
QList<qint64> idsOf(const Value& arg) {
    if (arg.kind() != Value::Kind::Bytes)
        throw ServerFault(QStringLiteral("Список операций передан не списком чисел"));
    const std::optional<QList<qint64>> ids = IdPack::unpack(arg.asBytes());
    if (!ids)
        throw ServerFault(QStringLiteral("Неверный список операций"));
    return *ids;
}

// The ids into temp.tmp_VisaList by their position, and an empty temp.tmp_VisaWrite for the ones to write.
void listIds(Database& db, const QList<qint64>& ids) {
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_VisaList (pos INTEGER PRIMARY KEY, "
                           "id_Oper INTEGER NOT NULL)"));
    // The primary key, with the INSERT OR IGNORE of the handlers, lets an id listed twice be
    // written once while both of its positions get an answer.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_VisaWrite (id_Oper INTEGER PRIMARY KEY)"));
    // Temp tables live as long as the connection, so rows of an earlier batch may still be here
    // and would mix with this one.
    db.exec(QStringLiteral("DELETE FROM temp.tmp_VisaList"));
    db.exec(QStringLiteral("DELETE FROM temp.tmp_VisaWrite"));
    Statement add = db.prepare(QStringLiteral("INSERT INTO temp.tmp_VisaList (pos, id_Oper) VALUES (?, ?)"));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Positions count from 0, as the bytes of the answer do.
        add.bindAll({Value(qint64(i)), Value(ids[i])});
        add.exec();
        add.reset();
    }
}

// What the single methods ask of every operation besides the editor's checks, with one answer per closed
// day and per right a batch shares.
class StateCheck {
public:
    explicit StateCheck(Session& s) : m_s(s) {}

    // Live (no revision, not deleted) and its day open.
    bool changeable(bool deleted, bool revision, qint64 business, qint64 date) {
        if (deleted || revision)
            return false;
        // Days counted as Figures counts them (floored), so one answer serves the day's operations.
        constexpr qint64 DayMs = 86400000;
        // C++ division rounds towards zero, which would put the days on both sides of 0 together.
        // With the shift, -1 gives 0 / DayMs - 1 = -1 and -86400000 also gives -1, while 0 gives 0
        // and 86400000 gives 1.
        const qint64 dayNo = date >= 0 ? date / DayMs : (date + 1) / DayMs - 1;
        const QPair<qint64, qint64> day{business, dayNo};
        auto closed = m_closed.constFind(day);
        if (closed == m_closed.constEnd())
            closed = m_closed.insert(day, Figures::blocked(m_s.db(), Value(business), date));
        return !*closed;
    }
    // The function depends on kind, direction, representative and warehouse, so operations of one
    // kind may need different rights. A function of 0 refuses at once, without asking about
    // rights.
    bool mayVisa(const VisaCheckRule::Facts& o) {
        const int func = opright::visaOperFunc(o.kind, o.typeIn, o.hasRepr, !o.warehouse.isNull());
        if (func == 0)
            return false;
        auto held = m_rights.constFind({func, o.business});
        if (held == m_rights.constEnd())
            held = m_rights.insert({func, o.business},
                                   RightsGuard::requireRight(m_s, {func}, Value(o.business)));
        return *held;
    }

private:
    Session& m_s;
    QHash<QPair<qint64, qint64>, bool> m_closed; // (business, day)
    QHash<QPair<int, qint64>, bool> m_rights;    // (function, business)
};

// The listed operations the user sees, in the order of the list, with what the checks read.
Statement listedOpers(Database& db, qint64 user) {
    // The inner join drops ids that do not exist and the visibility condition those the user does
    // not see; neither leaves a row, so a caller notices them only as a gap in pos. The aliases o
    // and lt are the ones VisaCheckRule's fragments refer to.
    Statement st = db.prepare(
        QStringLiteral("WITH ") + VisaCheckRule::lineTotals(QStringLiteral("temp.tmp_VisaList")) +
        QStringLiteral(" SELECT k.pos, o.Deleted, o.HidedOper, o.DateCreate, ") + VisaCheckRule::columns() +
        QStringLiteral(" FROM temp.tmp_VisaList k JOIN op_Oper2 o ON o.id_Oper = k.id_Oper") +
        VisaCheckRule::joins() + QStringLiteral("WHERE ") +
        ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u")) +
        QStringLiteral(" ORDER BY k.pos"));
    st.bind(":u", Value(user));
    return st;
}
// Facts start after pos, Deleted, HidedOper and DateCreate; a column added before them in
// listedOpers must move this number.
constexpr int FactsColumn = 4;

} // namespace

Value VisaBatch::visaList(Session& s, QVector<Value>& a) {
    const QList<qint64> ids = idsOf(a[0]);
    const qint64 user = s.checkUserArg(a[1]);
    // A missing or null third argument means an unchecked batch.
    const bool checked = a.size() > 2 && !a[2].isNull() && a[2].toBool();
    Database& db = s.db();
    listIds(db, ids);
    // The filling is the answer for ids the loop never touches: in a checked batch those behind
    // the stop, in an unchecked one those not found or not seen.
    QByteArray answers(ids.size(), checked ? NotReached : visaverdict::Refused);
    StateCheck state(s);
    VisaCheckRule rule(s);
    VisaCheckRule::Shortage shortage;
    {
        // The inner block ends both statements before recordMany starts on the gathered ids.
        Statement add =
            db.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.tmp_VisaWrite (id_Oper) VALUES (?)"));
        Statement st = listedOpers(db, s.userId());
        qint64 next = 0; // the position expected next; one skipped was not found or is not seen
        bool stopped = false;
        Code last = Visaed;
        while (!stopped && st.step()) {
            const qint64 pos = st.columnInt(0);
            // With ids 10, 11, 12 and 11 not seen, the second row comes with pos 2 while next is
            // 1: byte 1 becomes Refused and byte 2 stays NotReached. An unchecked batch just goes
            // on past the gap.
            if (checked && pos != next) {
                answers[next] = visaverdict::Refused;
                stopped = true;
                break;
            }
            next = pos + 1;
            const VisaCheckRule::Facts o = VisaCheckRule::read(st, FactsColumn);
            Code code = Visaed;
            // State comes first, then the right, and only then the editor's rule, which is the
            // costliest as it may read stock and balances.
            if (!state.changeable(st.columnInt(1) != 0, st.columnInt(2) != 0, o.business, st.columnInt(3)))
                code = visaverdict::Refused;
            else if (!state.mayVisa(o))
                code = checked ? CannotVisa : visaverdict::Refused;
            else if (checked)
                code = rule.judge(o, &shortage);
            answers[pos] = code;
            last = code;
            // An operation visaed before answers Visaed but is not written, so its visa keeps its
            // moment and its checker.
            if (code == Visaed && !o.visaed) {
                add.bindAll({Value(o.id)});
                add.exec();
                add.reset();
            }
            // Stopping ends only the judging; operations gathered before the stop still get their
            // visa below.
            stopped = checked && stops(code);
        }
        // Ids missing at the end of the list leave no later row to reveal the gap. With three ids
        // and the last not seen, next is 2 after the loop, and byte 2 becomes Refused.
        if (checked && !stopped && next < ids.size())
            answers[next] = visaverdict::Refused;
        // The outs are filled only when the caller passed all seven arguments.
        if (stopped && last == Stock && a.size() >= 7) {
            a[3] = shortage.ware;
            a[4] = shortage.available;
            a[5] = shortage.required;
            a[6] = shortage.measure;
        }
    }
    // One moment is taken for the whole batch, so all its visas carry the same CheckDate.
    OperRecord::recordMany(s, QStringLiteral("temp.tmp_VisaWrite"), QStringLiteral("visa"),
                           QStringLiteral("CheckDate = ?, id_UserChecker = ?"),
                           {Value(DateTime::now().ms), Value(user)});
    return answers;
}

Value VisaBatch::unvisaList(Session& s, QVector<Value>& a) {
    const QList<qint64> ids = idsOf(a[0]);
    Database& db = s.db();
    listIds(db, ids);
    // Starts from Refused, so the loop only has to mark successes and can simply pass over the
    // rest; unlike a checked batch, it never stops early.
    QByteArray answers(ids.size(), visaverdict::Refused);
    StateCheck state(s);
    {
        Statement add =
            db.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.tmp_VisaWrite (id_Oper) VALUES (?)"));
        Statement st = listedOpers(db, s.userId());
        while (st.step()) {
            const VisaCheckRule::Facts o = VisaCheckRule::read(st, FactsColumn);
            if (!state.changeable(st.columnInt(1) != 0, st.columnInt(2) != 0, o.business, st.columnInt(3)) ||
                !state.mayVisa(o))
                continue;
            // Here the code Visaed means success. An operation that had no visa gets it too, and
            // only those that carry one are written.
            answers[st.columnInt(0)] = Visaed;
            if (o.visaed) {
                add.bindAll({Value(o.id)});
                add.exec();
                add.reset();
            }
        }
    }
    // CheckDate alone decides whether an operation counts as visaed, so clearing it is enough.
    OperRecord::recordMany(s, QStringLiteral("temp.tmp_VisaWrite"), QStringLiteral("unvisa"),
                           QStringLiteral("CheckDate = NULL"));
    return answers;
}

// The handlers ask each operation's right in its business; the session only needs a visa right somewhere.
void VisaBatch::registerIn(ServiceRegistry& reg) {
    // A refused call answers an empty byte array, the type of a normal answer but with no byte for
    // any id.
    Access access = Access::write({}, BusinessOf::any()).refusedWith(Value(QByteArray()));
    access.funcs = QVector<int>(std::begin(opright::AllVisaFuncs), std::end(opright::AllVisaFuncs));
    reg.addMethod({.name = names::method::OP_OperSetCheckDateList,
                   .minArgs = 2,
                   .maxArgs = 7,
                   .handler = visaList,
                   .access = access});
    reg.addMethod({.name = names::method::OP_OperDelCheckDateList,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = unvisaList,
                   .access = access});
}

} // namespace ravel::server
