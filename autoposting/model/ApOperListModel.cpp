/*
 * Holds the operations generated from a saved source operation and turns them into real ones on
 * the server. build reads and numbers the rows, move and removeCurrent change that numbering, and
 * create walks the rows in its order, making one operation per template even when the template
 * spans several rows. The methods share one dataset and its cursor, and the dataset is sorted by
 * the order field, so writing that field can move a row. visa hands what create returned to the
 * batch visa.
 */
#include "autoposting/model/ApOperListModel.h"

#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/net/ServerConnection.h"

#include <QSet>

using namespace ravel;

namespace {

constexpr int WareKind = 1;

// Fills the header in two passes: first the columns the row has under the header's field names,
// then the values a generated operation must carry, which overwrite the first pass. A column the
// row lacks leaves its argument Null.
QVector<Value> generatedHeader(const ClientDataSet& row, qint64 source, const Value& user) {
    namespace oh = operheader;
    QVector<Value> args(oh::arg::AddCount);
    for (int i = 0; i < oh::arg::HeaderCount; ++i)
        if (const Field* f = row.findField(QString(oh::Fields[i])))
            args[i] = f->value();
    const bool ware = row.fieldByName(genfield::Kind)->value().toInt() == WareKind;
    // A ware operation sends no sums here; its amounts and prices go with the lines createTemplate
    // adds.
    args[oh::arg::PriceOper] = ware ? Value() : row.fieldByName(QStringLiteral("SummOper_F"))->value();
    args[oh::arg::RateOper] = 0.0;
    args[oh::arg::SummSys] = ware ? Value() : row.fieldByName(QStringLiteral("SummSys_F"))->value();
    args[oh::arg::RateSys] = Value();
    args[oh::arg::Id_CurrencyInv] = Value();
    args[oh::arg::id_OperParent] = source;
    args[oh::arg::OperState] = 0;
    args[oh::arg::id_UserCreator] = user;
    args[oh::arg::id_DocType] = Value();
    for (int n = 1; n <= oh::ExtraSlots; ++n) {
        const Field* dig = row.findField(QStringLiteral("Dig%1").arg(n));
        const Field* str = row.findField(QStringLiteral("Str%1").arg(n));
        const Field* date = row.findField(QStringLiteral("Date%1").arg(n));
        // Extra data fill three blocks of ExtraSlots arguments, numbers, texts, dates: for n = 3
        // they land at ExtraFirst + 2, ExtraFirst + ExtraSlots + 2 and ExtraFirst + 2 * ExtraSlots
        // + 2.
        args[oh::arg::ExtraFirst + n - 1] = dig ? dig->value() : Value();
        args[oh::arg::ExtraFirst + oh::ExtraSlots + n - 1] = str ? str->value() : Value();
        args[oh::arg::ExtraFirst + 2 * oh::ExtraSlots + n - 1] = date ? date->value() : Value();
    }
    args[oh::arg::VatIn] = row.fieldByName(QStringLiteral("VatIn"))->value();
    args[oh::arg::Generated] = true;
    return args;
}

} // namespace

ApOperListModel::ApOperListModel(DataModule& session) : m_session(session) {
    m_rows.setProvider(m_session.rsCA, names::provider::dsDoFilter);
    m_rows.addField(genfield::Order, FieldType::Integer, 0, FieldKind::InternalCalc);
}

void ApOperListModel::build(qint64 sourceOper) {
    m_source = sourceOper;
    m_rows.close();
    // The old index goes before the read: rows are numbered as the server sent them, and an active
    // index on the order field would resort them while the loop writes it. It is added again once
    // the numbering is done.
    m_rows.clearIndexes();
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_rows.setParam(QStringLiteral("@id_Oper"), sourceOper);
    m_rows.open();
    int order = 1;
    m_rows.first();
    while (!m_rows.eof()) {
        if (!m_rows.fieldByName(QStringLiteral("ExtId"))->isNull()) {
            // No next() here: the loop relies on the deletion leaving the cursor on the following
            // row.
            m_rows.deleteRecord();
            continue;
        }
        m_rows.edit();
        m_rows.fieldByName(genfield::Order)->setValue(order++);
        m_rows.post();
        m_rows.next();
    }
    m_business = 0;
    if (!m_rows.isEmpty()) {
        m_rows.last();
        m_business = m_rows.fieldByName(QStringLiteral("id_business"))->value().toInt();
    }
    m_rows.addIndex(genfield::OrderIndex, genfield::Order);
    m_rows.setIndexName(genfield::OrderIndex);
    m_rows.first();
}

QVector<ApOperListModel::ExtColumn> ApOperListModel::extColumns(qint64 business) const {
    ClientDataSet dict;
    dict.setProvider(m_session.rsCA, names::provider::dsExtDataDict);
    dict.setParam(QStringLiteral("@id_business"), business);
    dict.open();
    QVector<ExtColumn> out;
    for (int r = 1; r <= dict.recordCount(); ++r) {
        dict.setRecNo(r);
        const int type = static_cast<int>(dict.fieldByName(QStringLiteral("Type"))->value().toInt());
        // Type 1 with NumPrm 3 becomes "Dig3", type 2 "Str3"; other types get no column name. A
        // Null Visible counts as hidden.
        const QString prefix = type == 1   ? QStringLiteral("Dig")
                               : type == 2 ? QStringLiteral("Str")
                                           : QString();
        const Value visible = dict.fieldByName(QStringLiteral("Visible"))->value();
        out.append(
            {prefix.isEmpty()
                 ? QString()
                 : prefix + QString::number(dict.fieldByName(QStringLiteral("NumPrm"))->value().toInt()),
             !visible.isNull() && visible.toBool(),
             QStringLiteral("Бюджет|") + dict.fieldByName(QStringLiteral("ParName"))->value().toString()});
    }
    return out;
}

// With orders 1, 2, 3 and the cursor on 3, a step of -1 first gives the row above the value 3,
// then the moved row the value 2. A step past either end does nothing.
void ApOperListModel::move(int step) {
    const int rec = m_rows.recNo();
    const int other = rec + step;
    if (m_rows.isEmpty() || other < 1 || other > m_rows.recordCount())
        return;
    // Template and order are read before the cursor leaves the row: for a moment two rows share
    // one order value and positions may change, so the moved row is found again by its template.
    const Value objItem = m_rows.fieldByName(genfield::Template)->value();
    const Value order = m_rows.fieldByName(genfield::Order)->value();
    m_rows.setRecNo(other);
    const Value otherOrder = m_rows.fieldByName(genfield::Order)->value();
    m_rows.edit();
    m_rows.fieldByName(genfield::Order)->setValue(order);
    m_rows.post();
    // The first row of the moved row's template takes the place of the row it passed.
    for (int r = 1; r <= m_rows.recordCount(); ++r) {
        m_rows.setRecNo(r);
        if (m_rows.fieldByName(genfield::Template)->value() == objItem &&
            m_rows.fieldByName(genfield::Order)->value() != otherOrder) {
            m_rows.edit();
            m_rows.fieldByName(genfield::Order)->setValue(otherOrder);
            m_rows.post();
            break;
        }
    }
    m_rows.locate(genfield::Order, otherOrder);
}

void ApOperListModel::renumber() {
    const int rec = m_rows.recNo();
    // Writing positions in sorted order makes no row jump past another: 1, 3, 4 becomes 1, 2, 3.
    for (int r = 1; r <= m_rows.recordCount(); ++r) {
        m_rows.setRecNo(r);
        m_rows.edit();
        m_rows.fieldByName(genfield::Order)->setValue(r);
        m_rows.post();
    }
    if (!m_rows.isEmpty())
        m_rows.setRecNo(qMin(rec, m_rows.recordCount()));
}

void ApOperListModel::removeCurrent() {
    if (m_rows.isEmpty())
        return;
    m_rows.deleteRecord();
    renumber();
}

// Expects the cursor on the template's first row. An empty text means success; a return before
// Commit, or an exception, leaves the guard to roll back the header together with its lines.
QString ApOperListModel::createTemplate(const Value& objItem, qint64& id) {
    ServerTransGuard trans(m_session.rsCA);
    QVector<Value> header = generatedHeader(m_rows, m_source, m_session.id_User);
    const Value answer = m_session.rsCA->call(names::method::OP_OperAdd_v2, header);
    id = answer.isNumeric() ? answer.toInt() : -1;
    if (id <= 0)
        return aptext::HeaderRefused.arg(m_rows.fieldByName(QStringLiteral("OpName"))->value().toString())
            .arg(m_rows.fieldByName(genfield::Order)->value().toInt());
    if (m_rows.fieldByName(genfield::Kind)->value().toInt() == WareKind) {
        const int first = m_rows.recNo();
        // After moves the lines of one template need not be adjacent, so the scan runs to the end
        // of the list and skips other templates.
        for (int r = first; r <= m_rows.recordCount(); ++r) {
            m_rows.setRecNo(r);
            if (m_rows.fieldByName(genfield::Template)->value() != objItem)
                continue;
            QVector<Value> line{id, m_rows.fieldByName(QStringLiteral("id_Goods"))->value(),
                                m_rows.fieldByName(QStringLiteral("id_Measure"))->value(),
                                m_rows.fieldByName(QStringLiteral("AmountOper"))->value().toCurrency(),
                                // Without a price the server costs the line at its place's average.
                                m_rows.fieldByName(QStringLiteral("PriceOper"))->value(), Value(), false};
            const Value added = m_session.rsCA->call(names::method::OP_OperWareAdd_BackToCA, line);
            if (!added.isNumeric() || added.toInt() == -1) {
                // The id is dropped because the header is rolled back with the refused line.
                id = -1;
                return aptext::WareLineRefused;
            }
        }
        // create continues with next() from this row; left at the end of the scan, it would miss
        // the templates in between.
        m_rows.setRecNo(first);
    }
    trans.Commit();
    return QString();
}

ApOperListModel::Result ApOperListModel::create() {
    Result result;
    m_rows.setIndexName(genfield::OrderIndex);
    QSet<qint64> done;
    m_rows.first();
    while (!m_rows.isEmpty() && !m_rows.eof()) {
        const Value objItem = m_rows.fieldByName(genfield::Template)->value();
        if (done.contains(objItem.toInt())) {
            m_rows.next();
            continue;
        }
        const int kind = static_cast<int>(m_rows.fieldByName(genfield::Kind)->value().toInt());
        qint64 id = -1;
        try {
            // A refusal comes back as text and an exception is kept in the result instead of being
            // passed on. Either way the loop stops, and the rows already created are still removed
            // below.
            result.failure = createTemplate(objItem, id);
        } catch (const std::exception& e) {
            // Rolled back: the operation is not created, and the ones before it stay created.
            result.errorHead =
                aptext::HeaderRefused.arg(m_rows.fieldByName(QStringLiteral("OpName"))->value().toString())
                    .arg(m_rows.fieldByName(genfield::Order)->value().toInt());
            result.failure = result.errorHead + QLatin1Char('\n') + QString::fromUtf8(e.what());
            result.error = std::current_exception();
        }
        if (!result.failure.isEmpty())
            break;
        result.created.append({id, kind});
        done.insert(objItem.toInt());
        m_rows.next();
    }
    // What was created leaves the list: a second run creates only the rest.
    for (int r = m_rows.recordCount(); r >= 1; --r) {
        // Going backwards, a deletion shifts only rows already looked at.
        m_rows.setRecNo(r);
        if (done.contains(m_rows.fieldByName(genfield::Template)->value().toInt()))
            m_rows.deleteRecord();
    }
    renumber();
    if (!m_rows.isEmpty())
        m_rows.first();
    return result;
}

VisaRun ApOperListModel::visa(const QVector<Created>& created, const BatchVisa::EditorVisa& inEditor,
                              const BatchVisa::GoOn& goOn, const BatchVisa::Progress& progress) {
    QVector<VisaOper> list;
    list.reserve(created.size());
    for (const Created& c : created)
        list.append({c.id, c.kind, QString()});
    BatchVisa batch(m_session);
    batch.progress = progress;
    return batch.run(list, inEditor, goOn);
}

// Reads the given row by index, without moving the cursor. A column the list lacks reads as Null
// and so as empty.
bool ApOperListModel::missingValue(const ClientDataSet& rows, int visibleRow, const QString& field) {
    auto value = [&](const char* name) {
        const int at = rows.fieldIndex(QString::fromLatin1(name));
        return at < 0 ? Value() : rows.valueAt(visibleRow, at);
    };
    auto empty = [&](const char* name) {
        const Value v = value(name);
        return v.isNull() || v.toString().isEmpty();
    };
    if (field == u"ContrAgentName")
        return empty("ContrAgentName") && !value("id_Repr").isNull();
    if (field == u"BusinessName")
        return empty("BusinessName");
    if (field == u"KoeffName")
        return empty("KoeffName");
    if (field == u"FormalDistribName" || field == u"FuncDistribName")
        return empty(field == u"FormalDistribName" ? "FormalDistribName" : "FuncDistribName") &&
               value("Koeff").toInt() != 0;
    if (field == u"ReprName")
        return empty("ReprName");
    return false;
}
