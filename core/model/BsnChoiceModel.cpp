/*
 * Keeps a dataset of the businesses offered to a user and exposes its current row as id and name.
 * open() sets the parameters and reads the rows; currentId and currentName then follow the
 * dataset's position, which locate() or a user of rows() moves.
 */
#include "core/model/BsnChoiceModel.h"

#include "common/Names.h"
#include "platform/data/Field.h"

using ravel::Value;

namespace {
const QString BsnChoiceFieldId = QStringLiteral("id_business");
const QString BsnChoiceFieldName = QStringLiteral("Name");
} // namespace

BsnChoiceModel::BsnChoiceModel(ravel::DataProvider* connection) {
    m_rows.setObjectName(QStringLiteral("cdsBsn"));
    if (connection)
        m_rows.setProvider(connection, ravel::names::provider::dsBsnByFunc);
}

void BsnChoiceModel::open(const Value& user, const Value& uid) {
    // Closed first so that the following open() reads with the new parameters.
    m_rows.close();
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_rows.setParam(QStringLiteral("@id_User"), user);
    m_rows.setParam(QStringLiteral("@UID"), uid);
    m_rows.open();
}

bool BsnChoiceModel::hasRows() const {
    // Tested before a field is read, because a closed or empty list has no current row.
    return m_rows.active() && !m_rows.isEmpty();
}

Value BsnChoiceModel::currentId() const {
    return hasRows() ? m_rows.fieldByName(BsnChoiceFieldId)->value() : Value();
}

QString BsnChoiceModel::currentName() const {
    return hasRows() ? m_rows.fieldByName(BsnChoiceFieldName)->asString() : QString();
}

bool BsnChoiceModel::locate(const Value& bsn) {
    return m_rows.locate(BsnChoiceFieldId, {bsn});
}
