/*
 * Reads the archive's operations for a period and a set of conditions, and keeps the shown rows in
 * step with changes to single operations. SetParams writes the conditions, Refresh adds the menus'
 * parameters, and Reopen reads everything again and restores the position. Change messages enter
 * through OperChanged and RefreshRequested, which lead to RefreshChangedRows: it replaces only the
 * changed operations' rows when it can and falls back to Reopen otherwise. Both ways end in
 * afterRefresh, even when the read fails. m_ds is the dataset shown, which need not be cdsArc.
 */
#include "archive/model/ArcModel.h"

#include "archive/model/ArcTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/OptionFlags.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;

namespace {

// The id alone does not identify a row, because is_Mirr is part of the key; positionOn needs both
// values to find the right one.
const QString KeyFields = QStringLiteral("id_Oper;is_Mirr");

// The kinds' flags of the type menu and the parameters they become.
struct TypeParam {
    // Pairs a provider parameter with the check mark that feeds it, so Refresh can send all marks
    // in one loop.
    const char* param;
    bool ArcMenuState::*check;
};
const TypeParam TypeParams[] = {
    {"@is_Mirr", &ArcMenuState::miMirr},    {"@OperFin", &ArcMenuState::miFin},
    {"@OperWare", &ArcMenuState::miWH},     {"@OperOffset", &ArcMenuState::miOffer},
    {"@OperCrn", &ArcMenuState::miRateCH},  {"@OperEmpty", &ArcMenuState::miEmpty},
    {"@Oper201", &ArcMenuState::miOper201},
};

// Names given as literals: a row loop finds them by the dataset's look-up of a name asked again, without a
// string made per call.
double number(const ClientDataSet& ds, const QString& name) {
    // A missing column counts as 0, which ArcCalcFields treats as no value to calculate with.
    const Field* f = ds.findField(name);
    return f ? f->value().toDouble() : 0.0;
}

// The rows' fields come read-only from the server; the client's own copy is changed all the same.
class WritableFields {
public:
    // Only fields found read-only are remembered, so the destructor does not lock a field that was
    // writable before.
    explicit WritableFields(ClientDataSet& ds) {
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (Field* f = ds.field(i); f->readOnly()) {
                f->setReadOnly(false);
                m_fields.append(f);
            }
    }
    // Runs during an exception too, so a failed post does not leave the columns editable. The
    // fields must outlive this object.
    ~WritableFields() {
        for (Field* f : m_fields)
            f->setReadOnly(true);
    }
    // A copy would lock the fields again when it went out of scope, while the first object was
    // still in use.
    WritableFields(const WritableFields&) = delete;
    WritableFields& operator=(const WritableFields&) = delete;

private:
    QVector<Field*> m_fields;
};

} // namespace

// Puts the sums into the In or the Out pair of columns according to OperTypeIn, and sets Rent as a
// percentage. The other pair is not written.
void ArcCalcFields(ClientDataSet& ds) {
    const bool in = ds.fieldByName(QStringLiteral("OperTypeIn"))->value().toBool();
    const Value summ = ds.fieldByName(QStringLiteral("SummOper"))->value();
    const Value sys = ds.fieldByName(QStringLiteral("SummSys"))->value();
    ds.fieldByName(in ? QStringLiteral("SummOperIn") : QStringLiteral("SummOperOut"))->setValue(summ);
    ds.fieldByName(in ? QStringLiteral("SummSysIn") : QStringLiteral("SummSysOut"))->setValue(sys);
    const double inv = number(ds, QStringLiteral("CRN_OperSum_Inv"));
    const double total = number(ds, QStringLiteral("OperTotalDeltaCrn"));
    // Rent needs OperVid 1 and three nonzero amounts; otherwise it is Null, which also avoids
    // dividing by zero. The absolute value keeps the sign of the total: a total of 50 against -200
    // gives 25, and a total of -50 gives -25.
    const bool rent = inv != 0 && ds.fieldByName(QStringLiteral("OperVid"))->value().toInt() == 1 &&
                      total != 0 && number(ds, QStringLiteral("CRN_OperSumRez")) != 0;
    ds.fieldByName(QStringLiteral("Rent"))->setValue(rent ? Value(total * 100 / std::fabs(inv)) : Value());
}

ArcModel::ArcModel(DataModule& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    cdsArc.setProvider(dm.rsCA, names::provider::dsArc2);
    cdsArcBy_Ones.setProvider(dm.rsCA, names::provider::dsArcBy_Ones);
    cdsExtDataDict.setProvider(dm.rsCA, names::provider::dsExtDataDict);
    // "01-9" comes before "01-10" and "01-24", as a user reads operation numbers.
    for (ClientDataSet* ds : {&cdsArc, &cdsArcBy_Ones})
        ds->setNumberedFields(QStringLiteral("OperNum"));
    cdsArc.addField(QStringLiteral("Rent"), FieldType::Float, 0, FieldKind::Calculated);
    for (const char* name : {"SummOperIn", "SummOperOut", "SummSysIn", "SummSysOut"})
        cdsArc.addField(QString::fromLatin1(name), FieldType::Float, 0, FieldKind::Calculated);
    // The calculated columns must be added before the dataset opens, and ArcCalcFields looks them
    // up by name, so a renamed column has to change in both places.
    cdsArc.onCalcFields = [](ClientDataSet& ds) { ArcCalcFields(ds); };
    // Remembered operations belong to the rows they were remembered against.
    cdsArc.beforeOpen = [this](ClientDataSet&) { FChangedOpers.clear(); };
    // These conditions start as Null until SetParams or Refresh gives them values.
    for (const char* name :
         {"@id_business", "@HasViza", "@id_ContrAgent", "@id_CAGroup", "@id_Repr", "@id_Warehouse", "@id_Acc",
          "@id_Manufact", "@Correct", "@Deleted", "@OperVid", "@Koeff", "@DoUP", "@DoDOWN", "@id_OperParent"})
        cdsArc.setParam(QString::fromLatin1(name), Value());
}

void ArcModel::writeSetParam(const QString& name, const Value& v) {
    m_ds->setParam(name, v);
}

// A Null date leaves the period as it was, while the other members are written even when Null and
// so clear an earlier condition. Nothing is read from the archive here; the caller still has to
// refresh. The answer is SetBusiness's: whether the business changed.
bool ArcModel::SetParams(const TParamBlnc& p) {
    if (!p.DateFrom.isNull())
        dtFrom = p.DateFrom.toDateTime().date();
    if (!p.DateTo.isNull())
        dtTo = p.DateTo.toDateTime().date();
    writeSetParam(QStringLiteral("@id_User"), m_dm.id_User);
    writeSetParam(QStringLiteral("@id_business"), p.id_business);
    writeSetParam(QStringLiteral("@HasViza"), p.HasViza);
    writeSetParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(dtFrom)));
    // The end of the day is sent so that operations made during the last day fall into the period.
    writeSetParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(dtTo).dayEnd()));
    const std::pair<const char*, const Value*> members[] = {
        {"@id_ContrAgent", &p.id_ContrAgent},
        {"@id_CAGroup", &p.id_CAGroup},
        {"@id_Repr", &p.id_Repr},
        {"@id_Warehouse", &p.id_Warehouse},
        {"@id_Acc", &p.id_Acc},
        {"@id_Manufact", &p.id_Manufact},
        {"@Correct", &p.Correct},
        {"@Deleted", &p.Deleted},
        {"@OperVid", &p.OperVid},
        {"@Koeff", &p.Koeff},
        {"@DoUP", &p.DoUP},
        {"@DoDOWN", &p.DoDOWN},
    };
    for (const auto& [name, value] : members)
        writeSetParam(QString::fromLatin1(name), *value);
    // No counterparty group: the operations without a counterparty.
    const bool noGroup = !p.id_CAGroup.isNull() && p.id_CAGroup.toInt() == names::id::AllBusinesses;
    writeSetParam(QStringLiteral("@CANone"), noGroup ? Value(true) : Value());
    // The loop above has already written the special group id, so it is replaced by Null here and
    // only @CANone carries the condition.
    if (noGroup)
        writeSetParam(QStringLiteral("@id_CAGroup"), Value());
    return SetBusiness(p.id_business);
}

bool ArcModel::SetBusiness(const Value& business) {
    // The separate flag lets the first call through even when the business is Null and equals the
    // initial FBusiness.
    if (m_businessSet && business == FBusiness)
        return false;
    m_businessSet = true;
    FBusiness = business;
    m_dictionary.clear();
    {
        cdsExtDataDict.close();
        cdsExtDataDict.setParam(QStringLiteral("@id_business"), business);
        // The dictionary must not stay open after a failure, so it is closed before the error goes
        // on to the caller.
        try {
            if (cdsExtDataDict.provider())
                cdsExtDataDict.open();
        } catch (...) {
            cdsExtDataDict.close();
            throw;
        }
        if (cdsExtDataDict.active()) {
            for (cdsExtDataDict.first(); !cdsExtDataDict.eof(); cdsExtDataDict.next()) {
                const int type = cdsExtDataDict.fieldByName("Type")->value().toInt();
                // The grid has Dig and Str columns only.
                if (type != 1 && type != 2)
                    continue;
                ExtColumn c;
                c.field = (type == 1 ? QStringLiteral("Dig") : QStringLiteral("Str")) +
                          cdsExtDataDict.fieldByName("NumPrm")->value().toString();
                c.visible = cdsExtDataDict.fieldByName("Visible")->value().toBool();
                c.title = TxtBudgetGroup + cdsExtDataDict.fieldByName("ParName")->value().toString();
                m_dictionary.append(c);
            }
        }
        cdsExtDataDict.close();
    }
    m_ds->setParam(QStringLiteral("@id_business"), business);
    return true;
}

// The type and visa menus act on the server's query, so they are sent only for the model's own
// rows. The visa menu overwrites the @HasViza that SetParams wrote; a direct Reopen leaves it as
// it stands.
void ArcModel::Refresh(qint64 id_Oper, bool is_Mirr) {
    if (showsOwnRows()) {
        for (const TypeParam& t : TypeParams)
            cdsArc.setParam(QString::fromLatin1(t.param), Value(menus.*(t.check)));
        cdsArc.setParam(QStringLiteral("@id_OperParent"), FParentOper);
        cdsArc.setParam(QStringLiteral("@HasViza"), menus.visa == ArcMenuState::Visa::All
                                                        ? Value()
                                                        : Value(menus.visa == ArcMenuState::Visa::Viza));
    }
    Reopen(id_Oper, is_Mirr);
}

// An id of -1 means the operation the user stands on. The call does nothing, and emits no signal,
// while reopening is disabled or the temporary buffer is shown.
void ArcModel::Reopen(qint64 id_Oper, bool is_Mirr) {
    if (!FReopenEnabled || m_ds == &m_dm.cdsLCBuff)
        return;
    ClientDataSet& ds = *m_ds;
    try {
        // Declared inside the try block so that the controls are released before afterRefresh is
        // emitted, on success and on failure alike.
        ControlsDisabler disabled(ds);
        if (id_Oper == -1 && ds.active() && !ds.isEmpty())
            id_Oper = ds.fieldByName("id_Oper")->value().toInt();
        // The record number has to be taken before the close; it is the fallback when the
        // operation is no longer among the rows.
        const int recNo = ds.active() && !ds.isEmpty() ? ds.recNo() : -1;
        ds.close();
        ApplyLocalFilter();
        if (showsOwnRows()) {
            ds.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(dtFrom)));
            ds.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(dtTo).dayEnd()));
            ds.setParam(QStringLiteral("@id_User"), m_dm.id_User);
        }
        ds.open();
        if (showsOwnRows()) {
            // Set only after a successful open, so periodPending compares with the period of the
            // rows last read, not with one whose read failed.
            m_readFrom = dtFrom;
            m_readTo = dtTo;
        }
        positionOn(id_Oper, is_Mirr, recNo);
    } catch (...) {
        Q_EMIT afterRefresh(id_Oper);
        throw;
    }
    Q_EMIT afterRefresh(id_Oper);
}

// True when the chosen dates differ from those of the rows on screen, for instance after dtTo
// moved by a day without a Reopen.
bool ArcModel::periodPending() const {
    return showsOwnRows() && m_ds->active() && (dtFrom != m_readFrom || dtTo != m_readTo);
}

// Tries the exact row first and then the old record number. If the user stood on record 10 and 7
// are left, the last one is chosen. Without an old number the cursor stays where the dataset put
// it.
void ArcModel::positionOn(qint64 id_Oper, bool is_Mirr, int recNo) {
    ClientDataSet& ds = *m_ds;
    if (ds.locate(KeyFields, {Value(id_Oper), Value(is_Mirr)}, {true, true}))
        return;
    if (recNo == -1 || ds.isEmpty())
        return;
    if (ds.recordCount() < recNo)
        ds.last();
    else
        ds.setRecNo(recNo);
}

// Uses m_filteredUser and not menus.user, so a new menu choice has no effect on the rows until
// ApplyLocalFilter takes it over.
bool ArcModel::passesChecker(ClientDataSet& ds) const {
    if (m_filteredUser == ArcMenuState::User::All)
        return true;
    const Value checker = ds.fieldByName("id_UserChecker")->value();
    switch (m_filteredUser) {
    case ArcMenuState::User::Self:
        return !checker.isNull() && checker.toInt() == m_dm.id_User.toInt();
    case ArcMenuState::User::NonUser:
        return checker.isNull();
    case ArcMenuState::User::Seted:
        return !checker.isNull();
    case ArcMenuState::User::All:
        break;
    }
    return true;
}

// Of the menus only the user menu is handled here; types and visa go to the server in Refresh. The
// text is kept in m_localFilter and returned, but not set as the dataset's filter.
QString ArcModel::ApplyLocalFilter() {
    QString text = QStringLiteral("(1=1)");
    text += menus.userCondition(m_dm.id_User.toString());
    m_localFilter = text;
    // The checker condition stands beside the filter text, which the grid's title filters own.
    ControlsDisabler disabled(*m_ds);
    m_filteredUser = menus.user;
    // Without a checker condition the rows are filtered by the text alone, as a column, not row by row.
    if (m_filteredUser == ArcMenuState::User::All)
        cdsArc.onFilterRecord = nullptr;
    else
        cdsArc.onFilterRecord = [this](ClientDataSet& ds) { return passesChecker(ds); };
    if (m_ds == &cdsArc) {
        // An empty filter text is replaced by one that is true for all rows, and filtering is then
        // switched off and on so that the changed handler is applied to rows already loaded.
        if (cdsArc.filter().isEmpty())
            cdsArc.setFilter(QStringLiteral("1=1"));
        cdsArc.setFiltered(false);
        cdsArc.setFiltered(true);
    }
    return text;
}

void ArcModel::removeOperRows(const QList<qint64>& opers) {
    ClientDataSet& ds = *m_ds;
    if (!ds.active() || opers.isEmpty())
        return;
    ControlsDisabler disabled(ds);
    const bool filtered = ds.filtered();
    // Rows hidden by the filter have to go as well, or they would reappear with old data when the
    // filter changes.
    ds.setFiltered(false);
    try {
        ds.first();
        while (!ds.eof()) {
            // Deleting moves the cursor to the following row, so next is called only when nothing
            // was deleted; otherwise a row would be skipped, such as the second of two adjacent
            // rows of one operation.
            if (opers.contains(ds.fieldByName("id_Oper")->value().toInt()))
                ds.deleteRecord();
            else
                ds.next();
        }
        // Folds the deletions into the loaded data, so they do not remain as pending changes of
        // the client.
        ds.mergeChangeLog();
    } catch (...) {
        ds.setFiltered(filtered);
        throw;
    }
    ds.setFiltered(filtered);
}

void ArcModel::DeleteOperRows(qint64 id_Oper) {
    removeOperRows({id_Oper});
}

// Ends on the operation's row, unlike the version for a set, which goes back to the row that was
// current.
void ArcModel::ClearVisaInRows(qint64 id_Oper) {
    ClearVisaInRows(QSet<qint64>{id_Oper});
    if (m_ds->active())
        m_ds->locate(QStringLiteral("id_Oper"), Value(id_Oper));
}

// Updates the loaded rows only and sends nothing to the server, so it is meant for operations
// whose visa is already gone there. Every row of an operation is changed, including rows the
// filter hides.
void ArcModel::ClearVisaInRows(const QSet<qint64>& opers) {
    ClientDataSet& ds = *m_ds;
    if (!ds.active() || opers.isEmpty())
        return;
    ControlsDisabler disabled(ds);
    WritableFields writable(ds);
    // Taken while the filter is still on, because the loop below moves the cursor through all
    // rows.
    const Bookmark current = ds.isEmpty() ? Bookmark() : ds.bookmark();
    const bool filtered = ds.filtered();
    ds.setFiltered(false);
    try {
        Field* id = ds.fieldByName("id_Oper");
        Field* checkDate = ds.fieldByName("CheckDate");
        Field* hasViza = ds.fieldByName("HasViza");
        for (ds.first(); !ds.eof(); ds.next()) {
            // A row already without its visa is left as it is.
            if (!opers.contains(id->value().toInt()) ||
                (checkDate->value().isNull() && !hasViza->value().toBool()))
                continue;
            ds.edit();
            checkDate->setValue(Value());
            hasViza->setValue(Value(false));
            ds.post();
        }
        ds.mergeChangeLog();
    } catch (...) {
        ds.setFiltered(filtered);
        throw;
    }
    ds.setFiltered(filtered);
    if (ds.bookmarkValid(current))
        ds.gotoBookmark(current);
}

// Copies by column name, so the two datasets may order their columns differently. Columns that
// cdsArc lacks are skipped, and so are its calculated ones, which ArcCalcFields fills.
void ArcModel::appendRows(const ClientDataSet& from) {
    // Field positions of the fetched rows in the archive rows, matched by name once.
    QVector<QPair<int, Field*>> map;
    for (int i = 0; i < from.fieldCount(); ++i)
        if (Field* f = cdsArc.findField(from.field(i)->fieldName()); f && f->kind() == FieldKind::Data)
            map.append({i, f});
    WritableFields writable(cdsArc);
    for (int row = 0; row < from.visibleRowCount(); ++row) {
        cdsArc.append();
        for (const auto& [i, f] : map)
            f->setValue(from.valueAt(row, i));
        cdsArc.post();
    }
    cdsArc.mergeChangeLog();
}

// Fetches the rows of the changed operations and swaps them for the old ones. An operation that no
// longer meets the conditions is not returned and so disappears from view.
void ArcModel::RefreshChangedRows(qint64 id_Oper, bool is_Mirr) {
    // A host's own rows cannot be fetched by name: they are read again whole.
    if (!Options().FArcOptim || !showsOwnRows() || !cdsArc.active()) {
        Reopen(id_Oper, is_Mirr);
        return;
    }
    // Every changed operation is fetched afresh and its old rows go: the remembered ones and this one.
    TIDList listed = FChangedOpers;
    // Ids of zero or less name no operation and must not enter the list sent to the server.
    if (id_Oper > 0 && !listed.contains(id_Oper))
        listed.AddID(id_Oper);
    // cdsArc is not reopened on this path, so its beforeOpen handler does not clear the list.
    FChangedOpers.clear();
    const int recNo = cdsArc.isEmpty() ? -1 : cdsArc.recNo();
    try {
        ControlsDisabler disabled(cdsArc);
        try {
            cdsArcBy_Ones.close();
            // The same conditions as the archive's last setting are used, so a fetched row belongs
            // in the view. The id list is added after the copy.
            for (const Param& p : cdsArc.params())
                cdsArcBy_Ones.setParam(p.name, p.value);
            QStringList ids;
            for (qint64 id : listed)
                ids << QString::number(id);
            cdsArcBy_Ones.setParam(QStringLiteral("@id_OperList"), ids.join(QLatin1Char(',')));
            cdsArcBy_Ones.open();
            // Removal waits until the fetch has succeeded; if open throws, the old rows are still
            // there.
            removeOperRows(listed);
            appendRows(cdsArcBy_Ones);
        } catch (...) {
            // The position is restored before the error goes on, since the removal may already
            // have moved the cursor.
            cdsArcBy_Ones.close();
            positionOn(id_Oper, is_Mirr, recNo);
            throw;
        }
        cdsArcBy_Ones.close();
        positionOn(id_Oper, is_Mirr, recNo);
    } catch (...) {
        Q_EMIT afterRefresh(id_Oper);
        throw;
    }
    Q_EMIT afterRefresh(id_Oper);
}

// A negative id is only remembered and a positive one refreshes at once. After -57, a message with
// 60 fetches both 57 and 60. The answer tells whether a refresh was made; lParam 1 selects the
// mirror row for the position.
bool ArcModel::OperChanged(qint64 wParam, qint64 lParam) {
    if (FReadOnly)
        return false;
    if (wParam < 0) {
        FChangedOpers.AddID(-wParam);
        return false;
    }
    // During a batch positive ids do not trigger a refresh, while negative ones are still
    // remembered by the branch above.
    if (FBatchRunning || wParam == 0)
        return false;
    RefreshChangedRows(wParam, lParam == 1);
    return true;
}

// Unlike OperChanged, it refreshes during a batch too and does not treat a negative id as one to
// remember.
bool ArcModel::RefreshRequested(qint64 wParam, qint64 lParam) {
    if (FReadOnly)
        return false;
    RefreshChangedRows(wParam, lParam == 1);
    return true;
}

// The rows are removed locally without a new read, so afterRefresh is emitted here instead of by
// Reopen.
void ArcModel::OperDeleted(qint64 wParam) {
    if (FReadOnly)
        return;
    DeleteOperRows(wParam);
    Q_EMIT afterRefresh(wParam);
}

QString ArcModel::recordCountText() const {
    return m_ds->active() ? TxtRecordCount + QString::number(m_ds->recordCount()) : QString();
}

bool ArcModel::holdsRight(int func, const Value& business) const {
    return m_dm.HasRight(func, business);
}

void ArcModel::addToBuffer(const QVector<int>& rows, qint64 id_Buff) {
    m_dm.AddRowsToBuffer(*m_ds, rows, id_Buff);
}

void ArcModel::deleteFromBuffer(const QVector<int>& rows) {
    m_dm.DeleteRowsFromBuffer(*m_ds, rows);
}

#include "moc_ArcModel.cpp"
