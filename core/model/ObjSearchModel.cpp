/*
 * Feeds an object chooser from one dataset whose parameters narrow what the server returns and
 * whose filter callback narrows what is shown. The constructor fixes the kind, the fields and the
 * callback; openFor() and search() then close the dataset, change its parameters and reopen it.
 * The typed text and the business are held as members, because the callback reads them for each
 * row it is given.
 */
#include "core/model/ObjSearchModel.h"

#include "common/Names.h"
#include "platform/data/Field.h"

using ravel::Value;

namespace {
const QString ObjSearchParamKind = QStringLiteral("@id_Obj");
const QString ObjSearchParamName = QStringLiteral("@Name");
const QString ObjSearchParamId = QStringLiteral("@ID");
const QString ObjSearchFieldId = QStringLiteral("ID");
const QString ObjSearchFieldName = QStringLiteral("Name");
const QString ObjSearchFieldBsn = QStringLiteral("id_bsn");
} // namespace

ObjSearchModel::ObjSearchModel(ravel::DataProvider* connection, int objKind, int minSearchLength,
                               qint64 business)
    : m_minLength(minSearchLength), m_business(business) {
    m_rows.setObjectName(QStringLiteral("cdsObj"));
    m_rows.setProvider(connection, ravel::names::provider::dsObj);
    m_rows.addField(ObjSearchFieldId, ravel::FieldType::Integer);
    m_rows.addField(ObjSearchFieldName, ravel::FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Наименование"));
    m_rows.addField(ObjSearchFieldBsn, ravel::FieldType::Integer);
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_rows.setParam(ObjSearchParamKind, objKind);
    m_rows.setParam(ObjSearchParamName, Value());
    m_rows.setParam(ObjSearchParamId, Value());
    // The callback holds this object's address, so the model must not be moved while m_rows can
    // still call it.
    m_rows.onFilterRecord = [this](ravel::ClientDataSet& row) { return accepts(row); };
}

bool ObjSearchModel::accepts(ravel::ClientDataSet& row) const {
    // A negative business means no restriction. A row with a Null business belongs to none and
    // stays visible under any restriction.
    if (m_business >= 0) {
        const Value bsn = row.fieldByName(ObjSearchFieldBsn)->value();
        if (!bsn.isNull() && bsn.toInt() != m_business)
            return false;
    }
    // The server search already matched the text; only a business restriction asks for it again.
    if (m_minLength > 0 && m_business < 0)
        return true;
    const QString text = m_filterText.trimmed().toUpper();
    return text.isEmpty() || row.fieldByName(ObjSearchFieldName)->asString().toUpper().contains(text);
}

void ObjSearchModel::openFor(qint64 objId) {
    m_rows.close();
    // With a minimum length only the one object is requested; without one the id stays Null so
    // that the whole kind is read, and locate() below finds the object in it.
    m_rows.setParam(ObjSearchParamId, objId == -1 || m_minLength <= 0 ? Value() : Value(objId));
    if (m_minLength == 0 || objId != -1) {
        m_rows.open();
        m_rows.setFiltered(true);
        if (objId != -1)
            m_rows.locate(ObjSearchFieldId, {Value(objId)});
    }
}

void ObjSearchModel::search(const QString& text) {
    // Stored before the rows open, so that accepts() compares them with the new text.
    m_filterText = text;
    m_rows.close();
    m_rows.setParam(ObjSearchParamName, text);
    m_rows.setParam(ObjSearchParamId, Value());
    m_rows.open();
    m_rows.setFiltered(true);
}

void ObjSearchModel::setFilterText(const QString& text) {
    m_filterText = text;
    // Assigning the filter its own value makes the dataset run accepts() again with the new text,
    // without another server request.
    if (m_rows.active())
        m_rows.setFilter(m_rows.filter());
}

bool ObjSearchModel::hasRows() const {
    return m_rows.active() && m_rows.recordCount() > 0;
}

qint64 ObjSearchModel::currentId() const {
    return m_rows.fieldByName(ObjSearchFieldId)->asInteger();
}

QString ObjSearchModel::currentName() const {
    return m_rows.fieldByName(ObjSearchFieldName)->asString();
}
