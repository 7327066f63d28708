/*
 * Stores a catalog record together with its comments and contacts, and moves single values into
 * datasets without creating false changes. saveWithPages is the centre: it copies the three
 * datasets, runs the caller's saveRecord and then applyOwned inside one server transaction, and on
 * any exception puts the datasets and the id back. The pages are written under the id that
 * saveRecord leaves behind, so for a new record it must set that id.
 */
#include "catalogs/counterparties/model/CaPropData.h"

#include "catalogs/base/model/CaTexts.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/RewordedError.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;

namespace CaForm {

// The three lists run in parallel: entry i of bytes and recNos belongs to sets[i]. The datasets
// are only pointed to and must outlive the snapshot.
Snapshot::Snapshot(const QList<ravel::ClientDataSet*>& sets) : sets(sets) {
    for (ravel::ClientDataSet* ds : sets) {
        bytes.append(ds->saveToBytes());
        recNos.append(ds->recNo());
    }
}

void Snapshot::restore() {
    for (int i = 0; i < sets.size(); ++i) {
        // Taken before the close and set again after the load, so the dataset can still be
        // reopened and applied with its former provider and parameters.
        ravel::DataProvider* provider = sets[i]->provider();
        const QString name = sets[i]->providerName();
        const ravel::Params params = sets[i]->params();
        sets[i]->close();
        sets[i]->loadFromBytes(bytes[i]);
        sets[i]->setProvider(provider, name);
        sets[i]->params() = params;
        // The user stays on the row he was on (the filter outlives the reload, so the order is the same).
        if (recNos[i] > 0)
            sets[i]->setRecNo(recNos[i]);
    }
}

Value trimmedOrNull(const Value& v) {
    // Only the test trims: "  " gives null, while " 12 " comes back with its spaces.
    return v.isNull() || v.toString().trimmed().isEmpty() ? Value() : v;
}

Value fieldValue(const ravel::ClientDataSet* ds, const QString& name) {
    return ds->active() && !ds->isEmpty() ? ds->fieldByName(name)->value() : Value();
}

void setField(ravel::ClientDataSet* ds, const QString& name, const Value& v) {
    // A dataset already being edited or appended to is left in that state, so several fields can
    // be set in a row; posting is up to the caller.
    if (ds->isEmpty())
        ds->append();
    else if (ds->state() == ravel::DataSetState::Browse)
        ds->edit();
    ds->fieldByName(name)->setValue(v);
}

void putChanged(ravel::ClientDataSet* ds, const QString& name, const Value& v) {
    const Value old = fieldValue(ds, name);
    if (old == v)
        return;
    // An empty text or a false over null is no change: null with false is skipped, true with false
    // is written.
    const bool blank = v.kind() == Value::Kind::Boolean ? !v.asBool() : v.toString().isEmpty();
    if (old.isNull() && blank)
        return;
    setField(ds, name, v);
}

void reopenOwned(std::initializer_list<ravel::ClientDataSet*> sets, const QString& ownerParam, int id) {
    for (ravel::ClientDataSet* ds : sets) {
        ds->close();
        ds->setParam(CaTexts::ParReturn, Value());
        ds->setParam(ownerParam, Value(id));
        ds->open();
    }
}

void appendPageChanges(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, QStringList& lines) {
    // Posts an edit still open in a page, as it might otherwise be missing from the change count.
    comments->checkBrowseMode();
    contacts->checkBrowseMode();
    if (comments->changeCount() > 0)
        lines << CaTexts::TxtCommentsChanged;
    if (contacts->changeCount() > 0)
        lines << CaTexts::TxtContactsChanged;
}

void applyOwned(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, const QString& ownerColumn,
                int id) {
    // A false result is turned into an exception, which is what makes saveWithPages undo the whole
    // save.
    if (!ApplyDataSet(*comments, ownerColumn, id, false))
        throw ravel::Error(CaTexts::TxtCommentsSaveError);
    if (!ApplyDataSet(*contacts, ownerColumn, id, false))
        throw ravel::Error(CaTexts::TxtContactsSaveError);
}

void callForEach(ravel::ServerConnection& server, const QString& method, const QVector<Value>& ids) {
    for (const Value& id : ids)
        server.call(method, {id});
}

QString errorText(const std::exception_ptr& failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return ravel::RewordedError::messageOf(e);
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

bool saveWithPages(ravel::ServerConnection& server, ravel::ClientDataSet* record,
                   ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, const QString& ownerColumn,
                   int& id, std::exception_ptr& failure, const std::function<void()>& saveRecord) {
    failure = nullptr;
    // saveRecord may replace the id, say -1 by 57. After a failure the caller must see -1 again,
    // or the next attempt would take the record for an existing one.
    const int idBefore = id;
    comments->checkBrowseMode();
    contacts->checkBrowseMode();
    // Taken after the pages are posted, so the user's last entries are part of what a failure
    // brings back.
    Snapshot snapshot({record, comments, contacts});
    try {
        // Declared inside the try block, so the guard is destroyed, and an uncommitted transaction
        // ended, before the handler restores the datasets.
        ServerTransGuard trans(&server);
        saveRecord();
        applyOwned(comments, contacts, ownerColumn, id);
        trans.Commit();
        // Waits for the commit: until then the change log is still needed for another attempt.
        record->mergeChangeLog();
        return true;
    } catch (...) {
        failure = std::current_exception();
        id = idBefore;
        snapshot.restore();
        return false;
    }
}

} // namespace CaForm
