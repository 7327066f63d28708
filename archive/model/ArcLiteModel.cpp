/*
 * Holds the rows of a light archive view, narrows them by the menus and works out which row
 * actions are enabled. The methods work on m_ds, which is cdsArcLite until setDataSet binds
 * another dataset; passes is installed on it as the row predicate. LoadBlnDetail reads one balance
 * cell and then applies the menus. A later change in menus reaches the rows through
 * ApplyLocalFilter, and Reopen reads the bound dataset again while keeping the position.
 */
#include "archive/model/ArcLiteModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/DataSetOpening.h"
#include "operations/model/OperStateService.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The kinds each item of the type menu stands for.
struct KindItem {
    bool ArcMenuState::*item;
    QVector<int> kinds;
    const char* text;
};
// The numbers serve passes and the text serves ApplyLocalFilter, so both must name the same kinds.
// With miWH off, kinds 1 and 101 are dropped. A kind listed nowhere here, such as 3, passes
// whatever the type menu says.
const KindItem KindItems[] = {
    {&ArcMenuState::miWH, {1, 101}, " AND (OperVid<>1) AND (OperVid<>101)"},
    {&ArcMenuState::miFin, {2, 102}, " AND (OperVid<>2) AND (OperVid<>102)"},
    {&ArcMenuState::miOffer, {4, 104}, " AND (OperVid<>4) AND (OperVid<>104)"},
    {&ArcMenuState::miEmpty, {0}, " AND (OperVid<>0)"},
    {&ArcMenuState::miRateCH, {-1}, " AND (OperVid<>-1)"},
};

// The destructor closes the dataset on an early return or an exception as well as at the normal
// end.
struct CloseOnExit {
    ClientDataSet& ds;
    ~CloseOnExit() { ds.close(); }
};

} // namespace

ArcLiteModel::ArcLiteModel(DataModule& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    cdsArcLite.setProvider(dm.rsCA, names::provider::dsBlnDetail);
    cdsArcLite.setNumberedFields(QStringLiteral("OperNum"));
    cdsExtDataDict.setProvider(dm.rsCA, names::provider::dsExtDataDict);
    for (const char* name : {"@id_business", "@DateFrom", "@DateTo", "@isRawZ", "@isNotRawZ", "@isCRN",
                             "@isUp", "@isDown", "@isInFromManuf", "@id_Manufact"})
        cdsArcLite.setParam(QString::fromLatin1(name), Value());
    cdsArcLite.onFilterRecord = [this](ClientDataSet& ds) { return passes(ds); };
}

// The old dataset is touched before the switch, so a host must keep its dataset alive until
// another one is bound. A host's dataset loses the predicate here and no longer calls this model.
// Rows are not filtered again by this call; ApplyLocalFilter does that.
void ArcLiteModel::setDataSet(ClientDataSet* ds) {
    if (m_ds != &cdsArcLite && m_ds != &m_dm.cdsLCBuff)
        m_ds->onFilterRecord = nullptr;
    m_ds = ds ? ds : &cdsArcLite;
    m_ds->onFilterRecord = [this](ClientDataSet& d) { return passes(d); };
}

QVector<ArcLiteModel::ExtColumn> ArcLiteModel::ReadDictionary(const Value& business) {
    QVector<ExtColumn> out;
    cdsExtDataDict.close();
    cdsExtDataDict.setParam(QStringLiteral("@id_business"), business);
    CloseOnExit closer{cdsExtDataDict};
    cdsExtDataDict.open();
    for (cdsExtDataDict.first(); !cdsExtDataDict.eof(); cdsExtDataDict.next()) {
        const int type = static_cast<int>(cdsExtDataDict.fieldByName("Type")->value().toInt());
        // Type 2 with NumPrm 5 becomes STR5. Any type but 1, 2 and 3 has no column prefix and its
        // record is skipped.
        const char* prefix = type == 1 ? "Dig" : type == 2 ? "Str" : type == 3 ? "Date" : nullptr;
        if (!prefix)
            continue;
        ExtColumn c;
        c.field = (QString::fromLatin1(prefix) + cdsExtDataDict.fieldByName("NumPrm")->value().toString())
                      .toUpper();
        c.visible = cdsExtDataDict.fieldByName("Visible")->value().toBool();
        c.title = cdsExtDataDict.fieldByName("ParName")->value().toString();
        out.append(c);
    }
    return out;
}

void ArcLiteModel::LoadBlnDetail(const TBlnDetailData& r) {
    // Drops the time of day and moves the date by whole days; Null stays Null, so an open end of
    // the range stays open. A DateTo of 31 March is sent as 1 April, while DateFrom keeps its own
    // day.
    const auto day = [](const Value& v, int plus) {
        return v.isNull() ? Value() : Value(DateTime::fromQDate(v.toDateTime().date().addDays(plus)));
    };
    reopenWith(cdsArcLite, OpenParams{{QStringLiteral("@id_business"), r.id_business},
                                      {QStringLiteral("@DateFrom"), day(r.DateFrom, 0)},
                                      {QStringLiteral("@DateTo"), day(r.DateTo, 1)}} +
                               blnCategoryParams(r));
    ApplyLocalFilter();
}

// The returned text only describes the conditions: it is not set on the dataset, where passes
// applies them instead. A new condition therefore has to be added in both places.
QString ArcLiteModel::ApplyLocalFilter() {
    QString text = QStringLiteral("(1=1)");
    for (const KindItem& k : KindItems)
        if (!(menus.*(k.item)))
            text += QString::fromLatin1(k.text);
    text += menus.userCondition(m_dm.id_User.toString());
    if (menus.visa == ArcMenuState::Visa::Viza)
        text += QStringLiteral(" AND (CheckDate IS NOT NULL)");
    else if (menus.visa == ArcMenuState::Visa::NonViza)
        text += QStringLiteral(" AND (CheckDate IS NULL)");
    // The conditions run as a predicate beside the dataset's filter text, which the grid's title filters own.
    if (m_ds->active()) {
        ControlsDisabler quiet(*m_ds);
        if (m_ds->filter().isEmpty())
            m_ds->setFilter(QStringLiteral("1=1"));
        // Switching the filter off and on makes the dataset ask passes about its rows again, since
        // a menu change alters neither the filter text nor the handler.
        m_ds->setFiltered(false);
        m_ds->setFiltered(true);
    }
    return text;
}

// Each condition applies only when its column exists, so a host's dataset without OperVid,
// id_UserChecker or CheckDate is not emptied by the menus. The first condition that fails drops
// the row.
bool ArcLiteModel::passes(ClientDataSet& ds) const {
    const Field* kindField = ds.findField(QStringLiteral("OperVid"));
    if (kindField) {
        const int kind = static_cast<int>(kindField->value().toInt());
        for (const KindItem& k : KindItems)
            if (!(menus.*(k.item)) && k.kinds.contains(kind))
                return false;
    }
    if (const Field* checker = ds.findField(QStringLiteral("id_UserChecker"))) {
        const Value v = checker->value();
        switch (menus.user) {
        case ArcMenuState::User::Self:
            // Null is tested first so that an operation without a checker is not compared as a
            // number with the user's id.
            if (v.isNull() || v.toInt() != m_dm.id_User.toInt())
                return false;
            break;
        case ArcMenuState::User::NonUser:
            if (!v.isNull())
                return false;
            break;
        case ArcMenuState::User::Seted:
            if (v.isNull())
                return false;
            break;
        case ArcMenuState::User::All:
            break;
        }
    }
    if (const Field* visa = ds.findField(QStringLiteral("CheckDate"))) {
        const bool visaed = !visa->value().isNull();
        if ((menus.visa == ArcMenuState::Visa::Viza && !visaed) ||
            (menus.visa == ArcMenuState::Visa::NonViza && visaed))
            return false;
    }
    return true;
}

// The temporary buffer's dataset belongs to the data module and is left alone, since closing it
// here would affect its rows.
void ArcLiteModel::Reopen(qint64 id_Oper) {
    if (m_ds == &m_dm.cdsLCBuff)
        return;
    ClientDataSet& ds = *m_ds;
    ControlsDisabler quiet(ds);
    if (id_Oper == -1 && ds.active() && !ds.isEmpty())
        id_Oper = ds.fieldByName("id_Oper")->value().toInt();
    // Taken before the close, which loses the position; -1 records that there was no row to go
    // back to.
    const int recNo = ds.active() && !ds.isEmpty() ? ds.recNo() : -1;
    ds.close();
    ds.open();
    if (ds.locate(QStringLiteral("id_Oper"), Value(id_Oper)) || recNo == -1 || ds.isEmpty())
        return;
    // If the user stood on record 8 and only 6 come back, the last one is chosen; with 8 or more,
    // record 8 is.
    if (ds.recordCount() < recNo)
        ds.last();
    else
        ds.setRecNo(recNo);
}

QString ArcLiteModel::recordCountText() const {
    return m_ds->active() ? QStringLiteral("Всего записей: ") + QString::number(m_ds->recordCount())
                          : QString();
}

bool ArcLiteModel::holdsRight(int func) const {
    return m_dm.HasRight(func, Value());
}

bool ArcLiteModel::isMine(const Value& checker) const {
    return !checker.isNull() && checker.toInt() == m_dm.id_User.toInt();
}

void ArcLiteModel::addToBuffer(const QVector<int>& rows, qint64 id_Buff) {
    m_dm.AddRowsToBuffer(*m_ds, rows, id_Buff);
}

void ArcLiteModel::deleteFromBuffer(const QVector<int>& rows) {
    m_dm.DeleteRowsFromBuffer(*m_ds, rows);
}

// Works on the current row's operation and does not change the row shown, so the caller has to
// refresh after a success.
bool ArcLiteModel::unVisaCurrent() {
    return OperStateService(*m_dm.rsCA).unvisa(m_ds->fieldByName("id_Oper")->value().toInt());
}

// Both ranges include their ends, so the result depends on the numeric order of the operkind
// constants: a kind numbered between two ends counts as processed.
bool ArcLiteModel::processedKind(int kind) {
    using namespace ravel::operkind;
    return (kind >= Ware && kind <= Offset) || (kind >= WareOpening && kind <= ServiceOpening);
}

QVector<QPair<QString, bool>> ArcLiteModel::actionStates(bool single) const {
    const bool rows = m_ds->active() && !m_ds->isEmpty();
    // Gives Null when there is no row or the dataset lacks the column, so the tests below need no
    // check of their own.
    const auto v = [this, rows](const char* name) {
        const Field* f = rows ? m_ds->findField(QString::fromLatin1(name)) : nullptr;
        return f ? f->value() : Value();
    };
    const int kind = static_cast<int>(v("OperVid").toInt());
    const bool processed = processedKind(kind);
    // Includes rows, because a missing row also reads as a Null CheckDate. The entries below that
    // start with noVisa rely on this to stay disabled on an empty dataset.
    const bool noVisa = rows && v("CheckDate").isNull();
    const Value checker = v("id_UserChecker");
    const bool mine = isMine(checker);
    const bool marked = v("OperState").toInt() == -1;
    // For an unvisaed row of a processed kind with no checker, aGetMi is enabled while
    // aCancelSeted and aUnSetUser are not. Once the user is its checker and one row is selected,
    // these three states are reversed.
    return {
        {QStringLiteral("aProperty"), rows},
        {QStringLiteral("aShowArcAnaliz"), rows},
        {QStringLiteral("aBuffAdd"), rows},
        {QStringLiteral("aBuffDel"), rows},
        {QStringLiteral("aLCBuffAdd"), rows},
        {QStringLiteral("aGetMi"), rows && checker.isNull() && noVisa && processed},
        {QStringLiteral("aCancelSeted"), rows && mine && noVisa && single && processed},
        {QStringLiteral("aUnViza"), rows && !v("Blocked").toBool() && single},
        {QStringLiteral("aDelete"), noVisa && single},
        {QStringLiteral("aNewCor"), rows && processed},
        {QStringLiteral("aNewCopyOper"), rows && processed},
        {QStringLiteral("aDoChangeOper"), rows && v("HasChild").toInt() == 1 && mine && single},
        {QStringLiteral("aSetError"), noVisa && !marked && mine && single},
        {QStringLiteral("aUnSetError"), noVisa && marked && mine && single},
        {QStringLiteral("aUnSetUser"), rows && !checker.isNull() && noVisa && single && processed},
        {QStringLiteral("aSetUser"), false},
        // The row's reports, as the archive offers them.
        {QStringLiteral("aAccCard"), !v("id_Acc").isNull()},
        {QStringLiteral("aBalance"), !v("id_ContrAgent").isNull()},
        {QStringLiteral("aWHRep"), !v("id_Warehouse").isNull()},
        // Returns the light frame does not offer.
        {QStringLiteral("aBackToCA"), false},
        {QStringLiteral("aBackFromCA"), false},
    };
}

#include "moc_ArcLiteModel.cpp"
