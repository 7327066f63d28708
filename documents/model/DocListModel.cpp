/*
 * Loads the documents of an operation or a business, filters them by text and deletes the chosen
 * ones through the server. load turns a position in the kinds list and a period into query
 * parameters; everything after it works on the rows currently visible in cdsDocByOper. setParams
 * only stores the operation and business, so it must come before load to take effect. A document
 * is identified across reloads by its type and id together, since row numbers change.
 */
#include "documents/model/DocListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

const QString ListType = QStringLiteral("Type");
const QString ListId = QStringLiteral("ID");
const QString ListNum = QStringLiteral("Doc_Num");
const QString ListOrg = QStringLiteral("OrgName");
const QString ListDocName = QStringLiteral("DocName");

// The order here matters: load receives a position in this list, not a type, so position 0 is type
// 4. The last entry, with type 0 and no flag, stands for all documents.
QVector<DocListKind> makeListKinds() {
    const auto k = [](int type, const char* entry, const char* flag) {
        return DocListKind{type, QString::fromUtf8(entry), QString::fromLatin1(flag)};
    };
    return {k(4, "Акт", "@Doc_FinalAct"),
            k(2, "Акт взаимозачета", "@Doc_ActCL"),
            k(7, "Доверенность", "@Doc_Warrant"),
            k(9, "Заявка на склад", "@Doc_WHOrd"),
            k(5, "Накладная", "@Doc_Invoice"),
            k(6, "Приходный ордер", "@Doc_Pay_In"),
            k(1, "Счет", "@Doc_Account"),
            k(3, "Счет-фактура", "@Doc_AF"),
            k(8, "ТТН", "@Doc_WBill"),
            {0, DocListTexts::AllDocuments, QString()}};
}

} // namespace

DocListModel::DocListModel(DataModule& session) : m_session(session) {
    cdsDocByOper.setProvider(m_session.rsCA, names::provider::dsDocByOper);
}

const QVector<DocListKind>& DocListModel::kinds() {
    static const QVector<DocListKind> list = makeListKinds();
    return list;
}

QString DocListModel::kindName(int type) {
    for (const DocListKind& k : kinds())
        if (k.type == type && type != 0)
            return k.entry;
    return QString();
}

void DocListModel::setParams(const Value& oper, const Value& business) {
    m_oper = oper;
    m_business = business;
}

bool DocListModel::periodShown() const {
    // A Null or negative business means that no period applies; load then sends both dates as
    // Null.
    return !m_business.isNull() && m_business.toInt() >= 0;
}

void DocListModel::load(int kindIndex, const QDate& from, const QDate& to) {
    m_kind = kindIndex;
    m_from = from;
    m_to = to;
    const QVector<DocListKind>& list = kinds();
    // A position outside the list, such as -1 for no selection, loads all kinds just as the last
    // entry does.
    const bool all = kindIndex < 0 || kindIndex >= list.size() || list[kindIndex].type == 0;
    cdsDocByOper.close();
    // Every flag is written on each load, so none keeps its value from the previous choice.
    // Position 4 leaves @Doc_Invoice set and all the others at 0.
    for (const DocListKind& k : list)
        if (!k.flag.isEmpty())
            cdsDocByOper.setParam(k.flag, Value(all ? 1 : 0));
    if (!all)
        cdsDocByOper.setParam(list[kindIndex].flag, Value(true));
    cdsDocByOper.setParam(QStringLiteral("@id_Oper"), m_oper);
    cdsDocByOper.setParam(QStringLiteral("@id_business"), m_business);
    // The last day counts to its very end: a document of its last minutes belongs to the period.
    const bool dated = periodShown();
    cdsDocByOper.setParam(QStringLiteral("@DateFrom"),
                          dated ? Value(DateTime::fromQDate(from).dayStart()) : Value());
    cdsDocByOper.setParam(QStringLiteral("@DateTo"),
                          dated ? Value(DateTime::fromQDate(to).dayEnd()) : Value());
    cdsDocByOper.open();
}

void DocListModel::reload(int kindIndex, const QDate& from, const QDate& to) {
    // The key must be taken before load, which closes the data set and loses the current row. Type
    // 0 in it means that there was no row to return to.
    const DocListKey was = current();
    load(kindIndex, from, to);
    if (was.type != 0)
        cdsDocByOper.locate(ListId + QLatin1Char(';') + ListType, {Value(was.id), Value(was.type)},
                            LocateOptions{.caseInsensitive = true});
}

void DocListModel::setTextFilter(const QString& text) {
    // Filtering is off while the condition is being replaced and comes back on only with a new one
    // in place. A blank text therefore leaves all rows visible.
    cdsDocByOper.setFiltered(false);
    const QString wanted = text.trimmed().toUpper();
    if (wanted.isEmpty()) {
        cdsDocByOper.onFilterRecord = nullptr;
        return;
    }
    // The wanted text is captured by value because the filter runs long after this call has
    // returned. A row stays if its number or its organisation contains the text in any letter
    // case: "12" also finds 112.
    cdsDocByOper.onFilterRecord = [wanted](ClientDataSet& ds) {
        return ds.fieldByName(ListNum)->asString().toUpper().contains(wanted) ||
               ds.fieldByName(ListOrg)->asString().toUpper().contains(wanted);
    };
    cdsDocByOper.setFiltered(true);
}

int DocListModel::count() const {
    // Rows hidden by the filter are not counted, and a closed list counts as 0. keyAt, current and
    // deleteDocs rely on this as their bound.
    return cdsDocByOper.active() ? cdsDocByOper.visibleRowCount() : 0;
}

QString DocListModel::countText() const {
    return DocListTexts::CountPrefix + QString::number(count());
}

DocListKey DocListModel::keyAt(int visibleRow) const {
    if (visibleRow < 0 || visibleRow >= count())
        return {};
    return {static_cast<int>(
                cdsDocByOper.valueAt(visibleRow, cdsDocByOper.fieldByName(ListType)->index()).toInt()),
            cdsDocByOper.valueAt(visibleRow, cdsDocByOper.fieldByName(ListId)->index()).toInt()};
}

DocListKey DocListModel::current() const {
    if (count() == 0)
        return {};
    // recNo counts from 1, visible rows from 0.
    return keyAt(cdsDocByOper.recNo() - 1);
}

int DocListModel::rowOf(const DocListKey& key) const {
    for (int i = 0; i < count(); ++i)
        if (keyAt(i) == key)
            return i;
    return -1;
}

QString DocListModel::labelAt(int visibleRow) const {
    // The row is not checked here; the caller has to pass one below count(), as deleteDocs does.
    const auto text = [&](const QString& field) {
        return cdsDocByOper.valueAt(visibleRow, cdsDocByOper.fieldByName(field)->index()).toString();
    };
    return text(ListDocName) + QStringLiteral(" №") + text(ListNum);
}

QString DocListModel::deleteQuestion(int marked) {
    // Nothing marked means the current row, which is also what deleteDocs takes for an empty
    // selection.
    if (marked <= 0)
        return DocListTexts::DeleteOne;
    return QStringLiteral("Удалить %1 документов?").arg(marked);
}

DocListDeletion DocListModel::deleteDocs(const QVector<int>& marked) {
    QVector<int> rows = marked;
    if (rows.isEmpty() && count() > 0)
        rows.append(cdsDocByOper.recNo() - 1);
    // Read before the first call: the list is reloaded afterwards whatever happens.
    QVector<std::pair<DocListKey, QString>> docs;
    for (int r : rows)
        if (r >= 0 && r < count())
            docs.append({keyAt(r), labelAt(r)});
    DocListDeletion out;
    QStringList failed;
    try {
        for (const auto& [key, label] : docs) {
            QString reason;
            try {
                // The answer 1 means deleted. With 0 the document was already gone: it is reported
                // but not put in kept, as no row remains to mark. Any other answer is a refusal
                // and goes into both.
                const qint64 answer =
                    m_session.rsCA->call(names::method::DocDel, {Value(key.type), Value(key.id)}).toInt();
                if (answer == 1)
                    continue;
                reason = answer == 0 ? DocListTexts::ReasonGone : DocListTexts::ReasonRefused;
                if (answer != 0)
                    out.kept.append(key);
            } catch (const ServerError& e) {
                // A refusal of this one document; a lost connection ends the run.
                reason = e.message();
                out.kept.append(key);
            }
            failed.append(label + QStringLiteral(": ") + reason);
        }
    } catch (...) {
        // Documents deleted before the failure must leave the list too, so it is refreshed before
        // the exception goes on to the caller, who then gets no report.
        refresh();
        throw;
    }
    refresh();
    if (!failed.isEmpty())
        out.report =
            DocListTexts::TxtNotDeleted + QStringLiteral("\r\n") + failed.join(QStringLiteral("\r\n"));
    return out;
}
