/*
 * Edits the rights of one group in one business on the client and writes them in one go. After
 * load, two sorted lists hold the available and the held functions, and granting or revoking moves
 * rows between them without a server call. Only save writes: first the held functions, then the
 * permits matched to the two object lists, both in one transaction. If a step is refused or
 * throws, the client's data is put back as it was before the save.
 */
#include "catalogs/admin/model/GroupRightsModel.h"

#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Field.h"

using namespace ravel;

namespace {

const QString FFuncName = QStringLiteral("FuncName");
const QString FFunc = QStringLiteral("id_Func");

// Both lists sorted by name; the names of rows moved in are the client's to write.
void sortByName(ClientDataSet& ds) {
    // The indexes are cleared first because this runs again on the same data set after each load
    // and restore, and "xxx" would otherwise be added twice.
    ds.clearIndexes();
    ds.addIndex(QStringLiteral("xxx"), FFuncName);
    ds.setIndexName(QStringLiteral("xxx"));
    if (Field* f = ds.findField(FFuncName))
        f->setReadOnly(false);
}

bool holdsRows(const ClientDataSet& ds) {
    return ds.active() && !ds.isEmpty();
}

} // namespace

GroupRightsModel::GroupRightsModel(DataModule& session) : m_session(session) {}

QVector<PermitObject> GroupRightsModel::load(int group, int business, bool permits) {
    // Moving, matching and saving all use this group and business later, so load must come before
    // them.
    m_group = group;
    m_business = business;
    m_withPermits = permits;
    OpenGroupRights(*m_session.rsCA, m_available, group, business, 0);
    OpenGroupRights(*m_session.rsCA, m_held, group, business, 1);
    sortByName(m_available);
    sortByName(m_held);
    if (!permits)
        return {};
    return LoadPermits(*m_session.rsCA, m_permits, group, business);
}

// Moves the current row by adding a copy to the other list and then deleting the original. An
// empty or closed source changes nothing, so the commands may be called without asking canGrant or
// canRevoke first.
void GroupRightsModel::move(ClientDataSet& from, ClientDataSet& to, bool granting) {
    if (!holdsRows(from))
        return;
    const Value func = from.fieldByName(FFunc)->value();
    const Value name = from.fieldByName(FFuncName)->value();
    to.append();
    to.fieldByName(FFunc)->setValue(func);
    to.fieldByName(FFuncName)->setValue(name);
    // Held rows are sent to the server and need their business and group; the available list is
    // never written, so its rows go without.
    if (granting) {
        to.fieldByName(QStringLiteral("id_Business"))->setValue(m_business);
        to.fieldByName(QStringLiteral("id_Group"))->setValue(m_group);
    }
    to.post();
    from.deleteRecord();
}

void GroupRightsModel::grant() {
    move(m_available, m_held, true);
}

void GroupRightsModel::revoke() {
    move(m_held, m_available, false);
}

void GroupRightsModel::grantAll() {
    // Each pass deletes one row from the source, which ends the loop; going to the first row makes
    // sure there is a current one to move.
    while (holdsRows(m_available)) {
        m_available.first();
        move(m_available, m_held, true);
    }
}

void GroupRightsModel::revokeAll() {
    while (holdsRows(m_held)) {
        m_held.first();
        move(m_held, m_available, false);
    }
}

bool GroupRightsModel::canGrant() const {
    return holdsRows(m_available);
}

bool GroupRightsModel::canRevoke() const {
    return holdsRows(m_held);
}

// Makes the permit rows match the two lists with as few changes as possible. With accounts (2, 7)
// and (10, 4) listed and rows for accounts 7 and 8 present, row 7 stays, row 8 is deleted and a
// row with id_Acc_Group 4 is added.
void GroupRightsModel::syncPermits(const QVector<QPair<int, qint64>>& accounts,
                                   const QVector<QPair<int, qint64>>& counterparties) {
    ClientDataSet& permits = m_permits;
    ControlsDisabler quiet(permits);
    permits.first();
    while (!permits.eof()) {
        const int kind = PermitKind(permits);
        const auto& listed = IsAccountKind(kind) ? accounts : counterparties;
        const Value id = kind ? permits.fieldByName(PermitField(kind))->value() : Value();
        // Kind and id are compared together, so account 4 and account group 4 are not mixed up. A
        // row naming no object has kind 0 and is deleted. After a deletion the next row becomes
        // current, so only the kept row needs a step forward.
        if (kind && listed.contains({kind, id.toInt()}))
            permits.next();
        else
            permits.deleteRecord();
    }
    for (const auto* listed : {&accounts, &counterparties}) {
        for (const auto& [kind, id] : *listed) {
            const QString field = PermitField(kind);
            // Skips kinds without a permit column and objects that already have a row, which also
            // keeps a duplicate in the list from being added twice.
            if (field.isEmpty() || !permits.lookup(field, id, field).isNull())
                continue;
            permits.append();
            permits.fieldByName(QStringLiteral("id_business"))->setValue(m_business);
            permits.fieldByName(field)->setValue(id);
            permits.post();
        }
    }
}

GroupRightsModel::Saved GroupRightsModel::save(const QVector<QPair<int, qint64>>& accounts,
                                               const QVector<QPair<int, qint64>>& counterparties) {
    // The copies are taken before anything is applied or matched, because both steps can change
    // the data sets. The available list is not touched here and needs no copy.
    const QByteArray held = m_held.saveToBytes();
    const QByteArray permitsBefore = m_permits.active() ? m_permits.saveToBytes() : QByteArray();
    auto restore = [&] {
        m_held.loadFromBytes(held);
        // The reloaded data set needs its index and its writable name column set up again.
        sortByName(m_held);
        // No bytes means the permits were not open, so there is nothing to put back.
        if (!permitsBefore.isEmpty())
            m_permits.loadFromBytes(permitsBefore);
    };
    try {
        ServerTransGuard trans(m_session.rsCA);
        if (!ApplyDataSet(m_held, QString(), 0, false)) {
            trans.Rollback();
            restore();
            return Saved::FunctionsRefused;
        }
        if (m_withPermits && m_permits.active()) {
            syncPermits(accounts, counterparties);
            // The rows added by syncPermits carry no group; its column and value are passed along
            // here.
            if (!ApplyDataSet(m_permits, QStringLiteral("id_Group"), m_group, false)) {
                trans.Rollback();
                restore();
                return Saved::PermitsRefused;
            }
        }
        trans.Commit();
        return Saved::Yes;
    } catch (...) {
        // The transaction guard lives inside the try block and is already gone at this point; only
        // the client's data is left to restore before the error goes on to the caller.
        restore();
        throw;
    }
}
