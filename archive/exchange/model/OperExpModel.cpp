/*
 * Builds the export list from archive rows and writes it to a file that another system can read.
 * AddRows copies the rows by field name and may be called several times to extend the list.
 * SetupExtDataColumns has to run before the header rows are added, because these take their titles
 * and business from it. Save adds the header rows, compares the businesses and writes all rows,
 * including those the filter hides from the grid.
 */
#include "archive/exchange/model/OperExpModel.h"

#include "archive/exchange/file/OperExpFields.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QSet>
#include <algorithm>

using namespace ravel;

namespace {

// The extra fields in the order of the export grid's columns.
QStringList extFields() {
    // Gives 30 names, Str1 to Str15 and then Dig1 to Dig15. AddExtHeaderRows makes one row for
    // each, so this order is also the order in the file.
    QStringList out;
    for (int n = 1; n <= 15; ++n)
        out << QStringLiteral("Str%1").arg(n);
    for (int n = 1; n <= 15; ++n)
        out << QStringLiteral("Dig%1").arg(n);
    return out;
}

} // namespace

OperExpModel::OperExpModel(ServerConnection& server, QObject* parent) : QObject(parent), m_server(server) {
    for (const FieldDef& f : OperExpFields::all())
        cdsExp.addField(f.name, f.type, f.size);
    cdsExtDataDict.setProvider(&server, names::provider::dsExtDataDict);
}

void OperExpModel::ensureOpen() {
    if (!cdsExp.active())
        cdsExp.createDataSet();
}

// Fields are matched by name once, before the loop; an export field the source lacks has index -1
// and stays unset. New rows are appended to those already in the list.
void OperExpModel::AddRows(const ClientDataSet& src, const QVector<int>& rows) {
    ensureOpen();
    QVector<int> chosen = rows;
    if (chosen.isEmpty())
        for (int r = 0; r < src.recordCount(); ++r)
            chosen.push_back(r);
    // Source field index per export field, found once.
    QVector<int> from;
    for (int i = 0; i < cdsExp.fieldCount(); ++i)
        from.push_back(src.fieldIndex(cdsExp.field(i)->fieldName()));
    const int kind = src.fieldIndex(QStringLiteral("OperVid"));
    const int mirr = src.fieldIndex(QStringLiteral("is_Mirr"));
    const int goods = src.fieldIndex(QStringLiteral("id_Goods"));
    const int ctg = cdsExp.fieldIndex(QStringLiteral("CtgName"));
    const int id = src.fieldIndex(QStringLiteral("id_Oper"));
    // Starts with the ids noted by earlier calls, so an operation with several rows, or one added
    // twice, is reported once.
    QSet<qint64> left(m_rateDifferences.cbegin(), m_rateDifferences.cend());
    for (int r : chosen) {
        if (kind >= 0 && src.valueAt(r, kind).toInt() == ravel::operkind::RateDifference) {
            // Said, not silently dropped: the user counts the rows he chose against the file's.
            if (id >= 0 && !left.contains(src.valueAt(r, id).toInt())) {
                left.insert(src.valueAt(r, id).toInt());
                m_rateDifferences.push_back(src.valueAt(r, id).toInt());
            }
            continue;
        }
        // Tested after the rate differences, so a mirrored row of a rate difference is still noted
        // above before it is left out.
        if (mirr >= 0 && src.valueAt(r, mirr).toBool())
            continue;
        cdsExp.append();
        for (int i = 0; i < from.size(); ++i)
            if (from[i] >= 0)
                cdsExp.field(i)->setValue(src.valueAt(r, from[i]));
        // The category is kept by ware id for the life of the model: three rows of ware 5 cost one
        // server call. It replaces whatever CtgName was copied from the source.
        const Value ware = goods >= 0 ? src.valueAt(r, goods) : Value();
        if (!ware.isNull()) {
            auto it = m_categories.find(ware.toInt());
            if (it == m_categories.end())
                it = m_categories.insert(ware.toInt(), m_server.call(names::method::GetWateCtg, {ware}));
            cdsExp.field(ctg)->setValue(it.value());
        }
        cdsExp.post();
    }
    cdsExp.first();
}

void OperExpModel::SetupExtDataColumns(qint64 business) {
    // Set before the provider is checked, so the header rows get the right business even when no
    // dictionary can be read.
    m_business = business;
    m_extNames.clear();
    if (!cdsExtDataDict.provider())
        return;
    cdsExtDataDict.close();
    cdsExtDataDict.setParam(QStringLiteral("@id_business"), Value(business));
    cdsExtDataDict.setParam(QStringLiteral("@Visible"), Value());
    cdsExtDataDict.open();
    static const char* const Prefix[] = {"", "DIG", "STR", "DATE"};
    for (int r = 0; r < cdsExtDataDict.recordCount(); ++r) {
        const int type =
            static_cast<int>(cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("Type")).toInt());
        // The range check also protects the index into Prefix, whose entry 0 is just a filler.
        // Type 2 with number 3 gives the key "STR3".
        if (type < 1 || type > 3 || !cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("Visible")).toBool())
            continue;
        const QString name = QLatin1String(Prefix[type]) +
                             cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("NumPrm")).toString();
        m_extNames.insert(name, cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("ParName")).toString());
    }
    cdsExtDataDict.close();
}

// The keys are stored in upper case, so "Str3" is looked up as "STR3". Without an entry, "Dig7"
// becomes "Бюджет|Число 7": mid(3) drops the three-letter prefix and leaves the number.
QString OperExpModel::extTitle(const QString& field) const {
    const auto it = m_extNames.constFind(field.toUpper());
    if (it != m_extNames.constEnd())
        return QStringLiteral("Бюджет|") + it.value();
    const bool dig = field.startsWith(QStringLiteral("Dig"), Qt::CaseInsensitive);
    return QStringLiteral("Бюджет|%1 %2")
        .arg(dig ? QStringLiteral("Число") : QStringLiteral("Строка"), field.mid(3));
}

// Each row has the id -1, the field name in OperNum and the title in WareName. The ending tells
// the kind, @1 for Dig and @2 for Str, the same numbers as the dictionary's types; an unnamed Str3
// gives "Бюджет|Строка 3@2". The rows are added once, so titles read later don't reach them.
void OperExpModel::AddExtHeaderRows() {
    if (m_headerRows)
        return;
    ensureOpen();
    for (const QString& field : extFields()) {
        const bool dig = field.startsWith(QStringLiteral("Dig"));
        cdsExp.append();
        cdsExp.fieldByName(QStringLiteral("id_Oper"))->setValue(Value(-1));
        cdsExp.fieldByName(QStringLiteral("id_business"))->setValue(Value(m_business));
        cdsExp.fieldByName(QStringLiteral("OperNum"))->setValue(Value(field));
        cdsExp.fieldByName(QStringLiteral("WareName"))
            ->setValue(Value(QString(extTitle(field) + (dig ? QStringLiteral("@1") : QStringLiteral("@2")))));
        cdsExp.post();
    }
    m_headerRows = true;
    // The header rows stay in the list (the file carries them) but leave the grid.
    const int id = cdsExp.fieldIndex(QStringLiteral("id_Oper"));
    cdsExp.onFilterRecord = [id](ClientDataSet& ds) { return ds.activeValue(id).toInt() != -1; };
    cdsExp.setFiltered(true);
}

// Works on data() so that hidden rows count as well. A list of one row or none passes.
bool OperExpModel::OneBusiness() const {
    const DataPacket all = cdsExp.data();
    const int b = all.fieldIndex(QStringLiteral("id_business"));
    for (int r = 1; r < all.rows.size(); ++r)
        if (all.rows.value(r, b) != all.rows.value(0, b))
            return false;
    return true;
}

// The header rows come first so that their business is compared too: operations of business 4 with
// header rows of business 5 are refused. After a refusal the header rows remain in the list, and
// the next call doesn't add them again.
bool OperExpModel::Save(const QString& path) {
    ensureOpen();
    AddExtHeaderRows();
    if (!OneBusiness())
        return false;
    // The file carries every row, the header rows too, and no filter.
    ClientDataSet out;
    // The copy needs the same field definitions as cdsExp to take its packet. Saving through it
    // leaves the list's own filter and cursor alone.
    for (const FieldDef& f : OperExpFields::all())
        out.addField(f.name, f.type, f.size);
    DataPacket packet = cdsExp.data();
    out.setData(std::move(packet));
    out.saveToFile(path);
    return true;
}

int OperExpModel::operationRowCount() const {
    return cdsExp.active() ? cdsExp.recordCount() : 0;
}

int OperExpModel::operationCount() const {
    if (!cdsExp.active())
        return 0;
    const int id = cdsExp.fieldIndex(QStringLiteral("id_Oper"));
    QSet<qint64> ids;
    for (int r = 0; r < cdsExp.recordCount(); ++r)
        ids.insert(cdsExp.valueAt(r, id).toInt());
    return static_cast<int>(ids.size());
}

void OperExpModel::DeleteRows(QVector<int> rows) {
    if (!cdsExp.active())
        return;
    // Deleting from the highest row down keeps the remaining positions valid: for rows 2 and 5,
    // removing 2 first would move 5 to 4. Each row may be given once, since a repeated number
    // would hit the row that moved up.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
        cdsExp.setCurrentRow(r);
        cdsExp.deleteRecord();
    }
}

// The time is written with a hyphen because Windows forbids a colon in file names. No extension is
// added here.
QString OperExpModel::defaultFileName(const QDateTime& now) {
    return QStringLiteral("Export ") + now.toString(QStringLiteral("yyyy-MM-dd hh-mm"));
}

#include "moc_OperExpModel.cpp"
