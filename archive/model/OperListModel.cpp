/*
 * Holds the rows of one operation list, derives from them a list of users with row counts, and
 * narrows the rows to one user in memory, without asking the server again. The rows must be loaded
 * first, then FillUserList() builds the users and sets the key field, and only then does
 * ChooseUser() have an effect. The filter callback reads m_narrowed, m_userKey and m_chosen, so a
 * new choice shows once refilter() runs the filter again.
 */
#include "archive/model/OperListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QHash>

using namespace ravel;

namespace {

const QString FId = QStringLiteral("id_User");
const QString FFio = QStringLiteral("FIO");
const QString FCnt = QStringLiteral("Cnt");
const QString AllUsers = QStringLiteral("-1");

QString providerOf(OperListKind::Source source) {
    switch (source) {
    case OperListKind::Source::Minus:
        return names::provider::dsMinus;
    case OperListKind::Source::Foget:
        return names::provider::dsFoget;
    case OperListKind::Source::Self:
        return names::provider::dsSelf;
    // ArcOld leaves the switch for the return below, which also gives the function a result on
    // every path.
    case OperListKind::Source::ArcOld:
        break;
    }
    return names::provider::dsArcOld;
}

// A key as the user list keeps it: text, empty for none.
QString keyText(const Value& v) {
    // Null and empty text become the same key, so rows without a user form one group.
    return v.isNull() ? QString() : v.toString();
}

} // namespace

OperListModel::OperListModel(DataModule& dm, OperList list, QObject* parent)
    : QObject(parent), m_dm(dm), m_kind(operListKind(list)) {
    cdsArcOld.setProvider(dm.rsCA, names::provider::dsArcOld);
    // For an ArcOld list this dataset gets the archive provider too, but rows() then picks
    // cdsArcOld.
    cdsMinus.setProvider(dm.rsCA, providerOf(m_kind.source));
    // Each archive parameter is set to null by name, so it exists before real values are written.
    for (const char* name :
         {"@id_business", "@HasViza",      "@DateFrom",   "@DateTo",      "@id_ContrAgent", "@id_CAGroup",
          "@id_Repr",     "@id_Warehouse", "@id_Acc",     "@id_Manufact", "@id_user",       "@Correct",
          "@Deleted",     "@OperVid",      "@Koeff",      "@DoUP",        "@DoDOWN",        "@OperFin",
          "@OperWare",    "@OperService",  "@OperOffset", "@OperCrn",     "@OperEmpty",     "@is_Mirr"})
        cdsArcOld.setParam(QString::fromLatin1(name), Value());
    // Both datasets share one test, which lets every row through until a user is chosen.
    cdsArcOld.onFilterRecord = [this](ClientDataSet& ds) { return passesUser(ds); };
    cdsMinus.onFilterRecord = [this](ClientDataSet& ds) { return passesUser(ds); };
    // The key is text because it may hold an id, a name (the Rate list) or the "-1" of the row for
    // all operations.
    cdsUser.addField(FId, FieldType::String, 255);
    cdsUser.addField(FFio, FieldType::String, 255);
    cdsUser.addField(FCnt, FieldType::Integer);
    cdsUser.createDataSet();
    cdsUser.setLogChanges(false);
}

TParamBlnc OperListModel::listParams(const Value& business, const QDate& from, const QDate& to) const {
    TParamBlnc p;
    // Defaults come first, then the criterion, then business and days, so a criterion cannot
    // override those last three.
    InitParamBlnc(p);
    if (m_kind.criterion)
        m_kind.criterion(p);
    p.id_business = business;
    p.DateFrom = Value(DateTime::fromQDate(from));
    p.DateTo = Value(DateTime::fromQDate(to));
    return p;
}

void OperListModel::LoadOwn(const Value& business, const QDate& from, const QDate& to) {
    ControlsDisabler quiet(cdsMinus);
    cdsMinus.close();
    // Values of an earlier load are cleared first, so a parameter not set below goes out as null.
    for (Param& p : cdsMinus.params())
        p.value = Value();
    cdsMinus.setParam(QStringLiteral("@id_User"), m_dm.id_User);
    cdsMinus.setParam(QStringLiteral("@id_business"), business);
    if (m_kind.source == OperListKind::Source::Minus)
        cdsMinus.setParam(QStringLiteral("@HasViza"), Value(true));
    cdsMinus.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(from)));
    // The end is sent as the next day: for 1 to 31 March it is 1 April, so the whole of the 31st
    // falls inside. listParams() passes its end day unshifted.
    cdsMinus.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(to.addDays(1))));
    // Reset before open(), or the user chosen earlier would go on hiding rows of the new load.
    m_narrowed = false;
    cdsMinus.open();
}

void OperListModel::FillUserList() {
    ClientDataSet& ds = rows();
    m_userKey = m_kind.keyField;
    m_narrowed = false;
    ControlsDisabler quietUsers(cdsUser);
    cdsUser.emptyDataSet();
    int total = 0;
    if (ds.active()) {
        ControlsDisabler quiet(ds);
        // The filter is switched off before counting, so a user chosen earlier does not shrink the
        // counts.
        ds.setFiltered(false);
        const int key = ds.fieldIndex(m_kind.keyField);
        const int name = ds.fieldIndex(m_kind.nameField);
        total = ds.visibleRowCount();
        // One pass over the rows; the users in the order they first appear.
        QHash<QString, int> counts;
        // A hash keeps no order, so the first appearances are listed apart. Keys 5, 8, 5 and null
        // give 5 with 2, 8 with 1, the empty key with 1, and a total of 4.
        QVector<QPair<QString, QString>> order;
        for (int row = 0; row < total; ++row) {
            // Without the key field every row gets the empty key and falls into one group.
            const QString id = key < 0 ? QString() : keyText(ds.valueAt(row, key));
            auto it = counts.find(id);
            if (it == counts.end()) {
                // The name comes from the first row with this key; later rows only raise the
                // count.
                const QString fio = name < 0 ? QString() : ds.valueAt(row, name).toString();
                order.append({id, fio.isEmpty() ? QStringLiteral("не задано") : fio});
                counts.insert(id, 1);
            } else {
                ++*it;
            }
        }
        for (const auto& [id, fio] : order) {
            cdsUser.append();
            cdsUser.fieldByName(FId)->setValue(id);
            cdsUser.fieldByName(FFio)->setValue(fio);
            cdsUser.fieldByName(FCnt)->setValue(Value(qint64(counts.value(id))));
            cdsUser.post();
        }
        ds.setFilter(QString());
        ds.setFiltered(false);
    }
    // Added outside the check for an open dataset, so the list is never empty; with closed rows it
    // holds this one row and the count 0.
    cdsUser.append();
    cdsUser.fieldByName(FId)->setValue(AllUsers);
    cdsUser.fieldByName(FFio)->setValue(QStringLiteral("Все операции"));
    cdsUser.fieldByName(FCnt)->setValue(Value(qint64(total)));
    cdsUser.post();
    cdsUser.first();
}

void OperListModel::ChooseUser() {
    if (m_userKey.isEmpty() || cdsUser.isEmpty())
        return;
    const QString id = cdsUser.fieldByName(FId)->value().toString();
    // An empty key is a real choice and narrows to the rows without a user; only "-1" lifts the
    // narrowing.
    m_narrowed = id != AllUsers;
    m_chosen = id;
    refilter();
}

void OperListModel::ShowAllUsers() {
    m_narrowed = false;
    refilter();
}

void OperListModel::refilter() {
    ClientDataSet& ds = rows();
    if (!ds.active())
        return;
    ControlsDisabler quiet(ds);
    // This text is true for every row; the actual choice is made by passesUser().
    if (ds.filter().isEmpty())
        ds.setFilter(QStringLiteral("1=1"));
    // Switched off and on so the rows are tested again with the current choice.
    ds.setFiltered(false);
    ds.setFiltered(true);
}

// The chosen user's rows compared as values: a name with a quote in it is a name, never filter text.
bool OperListModel::passesUser(ClientDataSet& ds) const {
    if (!m_narrowed)
        return true;
    const Field* key = ds.findField(m_userKey);
    if (!key)
        return true;
    // keyText() is also what built the user list, so a null key matches the empty one chosen
    // there.
    return keyText(key->value()) == m_chosen;
}

#include "moc_OperListModel.cpp"
