/*
 * Decides whether a user may visa, unvisa, mark or unmark an operation, and sends those changes to
 * the server. factsOf reads the row into Facts, and judge compares them with a table of rules in
 * which the first match wins. The server calls don't consult judge themselves, so a caller that
 * wants the rules applied asks it beforehand. Their answers are reduced to a plain success or
 * failure by succeeded.
 */
#include "operations/model/OperStateService.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "platform/net/ServerConnection.h"

#include <iterator>

using ravel::Value;
namespace names = ravel::names;

namespace {

using Action = OperStateService::Action;

// A fact a rule asks for: either way, true or false.
enum class Is { Any, Yes, No };

// Any matches both ways; otherwise Yes needs a true fact and No a false one, so No with false
// gives false == false and fits.
bool fits(Is want, bool fact) {
    return want == Is::Any || (want == Is::Yes) == fact;
}

// One row of the decision table. The texts are pointers so that a silent refusal can leave them
// null, and judge copies them only when set.
struct StateRule {
    Action action;
    Is visaed;
    Is blocked;
    Is marked;
    Is reservation;
    Is visaRight;
    bool allowed;
    const QString* caption; // the refusal's message, when the user is told
    const QString* text;
};

// The first row that fits decides; every action ends with a row that fits whatever the facts.
const StateRule StateRules[] = {
    // action, visaed, blocked, marked, reservation, visa right: allowed, the refusal's caption and text
    {Action::Visa, Is::Yes, Is::Any, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Visa, Is::Any, Is::Yes, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Visa, Is::Any, Is::Any, Is::Any, Is::Yes, Is::Any, false, nullptr, nullptr},
    {Action::Visa, Is::Any, Is::Any, Is::Any, Is::Any, Is::No, false, &OperTexts::CapVisaImpossible,
     &OperTexts::TxtNoVisaRight},
    {Action::Visa, Is::Any, Is::Any, Is::Any, Is::Any, Is::Any, true, nullptr, nullptr},
    // The server asks the visa right of an unvisa and answers its refusal.
    {Action::Unvisa, Is::No, Is::Any, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Unvisa, Is::Any, Is::Yes, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Unvisa, Is::Any, Is::Any, Is::Any, Is::Any, Is::Any, true, nullptr, nullptr},
    // The mark is the visa holder's, on an operation not yet visaed.
    {Action::Mark, Is::Yes, Is::Any, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Mark, Is::Any, Is::Any, Is::Yes, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Mark, Is::Any, Is::Any, Is::Any, Is::Any, Is::No, false, nullptr, nullptr},
    {Action::Mark, Is::Any, Is::Any, Is::Any, Is::Any, Is::Any, true, nullptr, nullptr},
    {Action::Unmark, Is::Yes, Is::Any, Is::Any, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Unmark, Is::Any, Is::Any, Is::No, Is::Any, Is::Any, false, nullptr, nullptr},
    {Action::Unmark, Is::Any, Is::Any, Is::Any, Is::Any, Is::No, false, nullptr, nullptr},
    {Action::Unmark, Is::Any, Is::Any, Is::Any, Is::Any, Is::Any, true, nullptr, nullptr},
};

} // namespace

// Visa on a free, unvisaed row without the right skips three rules and stops at the fourth, which
// refuses with a message. Were the row also a reservation, the third would refuse first and
// silently, so reordering rules changes what the user is told.
OperStateService::Verdict OperStateService::judge(Action action, const Facts& facts) {
    for (const StateRule& r : StateRules) {
        if (r.action != action || !fits(r.visaed, facts.visaed) || !fits(r.blocked, facts.blocked) ||
            !fits(r.marked, facts.marked) || !fits(r.reservation, facts.reservation) ||
            !fits(r.visaRight, facts.visaRight))
            continue;
        Verdict v;
        v.allowed = r.allowed;
        if (r.caption)
            v.caption = *r.caption;
        if (r.text)
            v.text = *r.text;
        return v;
    }
    // Reached only by an action that has no closing catch-all row in the table.
    return {};
}

// Fills in everything the row itself can tell. visaRight depends on the user and is not set here,
// so the caller has to supply it before judging an action whose rules ask for it.
OperStateService::Facts OperStateService::factsOf(const ravel::ClientDataSet& row) {
    using OperFields::fieldValue;
    Facts f;
    f.visaed = !fieldValue(row, "CheckDate").isNull();
    f.blocked = fieldValue(row, "Blocked").toBool();
    // The mark is stored as -1, the same value that mark sends; any other state counts as
    // unmarked.
    f.marked = fieldValue(row, "OperState").toInt() == -1;
    f.reservation = fieldValue(row, "OperVid").toInt() == ravel::operkind::Reservation;
    return f;
}

// Only an answer of 1 is success; Null, 0 and any other number count as failure.
bool OperStateService::succeeded(const Value& answer) {
    return !answer.isNull() && answer.toInt() == 1;
}

bool OperStateService::visa(qint64 id_Oper, const Value& user) {
    return succeeded(m_connection.call(names::method::OP_OperSetCheckDate_v2, {Value(id_Oper), user}));
}

bool OperStateService::unvisa(qint64 id_Oper) {
    return succeeded(m_connection.call(names::method::OP_OperDelCheckDate_v2, {Value(id_Oper)}));
}

// Sets and removes the mark through one server method, sending -1 to mark and 0 to unmark.
bool OperStateService::mark(qint64 id_Oper, bool marked) {
    return succeeded(
        m_connection.call(names::method::OP_OperSetOperState_v2, {Value(id_Oper), Value(marked ? -1 : 0)}));
}
