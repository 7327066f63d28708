#pragma once

#include "filter/model/UniverseFilter.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

/// The unit that writes the query texts: its records.
namespace UniverseFilterUnit2 {

/// The records a query text is written from; a list of either kind serves as the table list.
struct TTableList {
    int Alias = 0;
    ravel::Value ParentAlias;
    QString TableName;
    QString RelField;
    QString KeyField;
    bool isDetail = false;
    bool isExtParam = false;
};

/// A field a query text names: a condition, a grouping column or a drill-down step.
struct TFltField : TTableList {
    ravel::Value NameField;
    ravel::Value id_Prop;
    QString Par1;
    QString Par2;
    ravel::Value CondCode;
    QString FieldName;
    QString FieldType;
    quint8 TypeCode = 0;
};

struct TAggList {
    int Alias = 0;
    QString FieldName;
    quint8 AggCode = 0;
};

} // namespace UniverseFilterUnit2

// --- values
// -------------------------------------------------------------------------------------------------

/// The type code of a `FieldType` text: "INT" 5, "FLOAT" 6, "DATE" 7, "STR" 4, "BIT" 3, else 1.
quint8 FieldTypeCode(const QString& fieldType);
/// The number a value text stands for ("." or "," the decimal mark, cut at the first ";"); 0 for none.
double ValueToDateNumber(const QString& value);
/// The value text of a number typed as people type it ("1 234,5" gives "1234.5"); empty for no number.
QString NumberValueText(const QString& typed);
/// A number value as people read it ("1234,5"); the text itself when it holds no number.
QString NumberFieldText(const QString& value);

// --- conditions
// -----------------------------------------------------------------------------------------------

/// A condition on the property (id_Prop not Null) or the object of the relation ID_Rel; false, and nothing
/// made, when the task has no such item.
bool AddCondition(TTaskMasterClass& task, const ravel::Value& id_Prop, const ravel::Value& id_Obj,
                  const ravel::Value& ID_Rel, int CondCode, const QString& Par1, const QString& Par2);
/// AddCondition from the current row's "id_Prop", "id_Obj", "id_Rel", "CondCode", "Par1", "Par2".
bool AddConditionFromRow(TTaskMasterClass& task, ravel::ClientDataSet& row);
/// The condition again in another task of the same universe, matched by ids.
bool CopyCondition(TTaskMasterClass& task, const TFilterData& condition);

// --- metadata
// ------------------------------------------------------------------------------------------------

/// Fills the task's relations, properties and groups of the universe from "dsGetObj" and
/// "dsGetUnivPropList"; a refused read throws "Не могу получить список объектов  " and the server's text.
void LoadFilterObjects(ravel::ServerConnection& connection, int id_univ, TTaskMasterClass& task);
/// Names the task's extra-data properties as the business calls them ("dsOperExtDataNamez").
void LoadExtDataNames(const ravel::Value& id_business, ravel::ServerConnection& connection,
                      TTaskMasterClass& task);
/// The object's name ("FLT_ObjGetProp"), or an empty text.
QString GetObjectName(int id_Obj, qint64 id, ravel::ServerConnection& connection);

// --- descriptions
// --------------------------------------------------------------------------------------------

struct FilterOperatorItem {
    QString caption;
    int code = 0;
    bool operator==(const FilterOperatorItem&) const = default;
};

/// The operators offered for a target of the type, in order.
void FillOperatorList(QVector<FilterOperatorItem>& list, int typeCode, bool isDetail, bool isExtParam);
QString FirstValueLabel(int condCode);
QString SecondValueLabel(int condCode);
/// The operator words of a description.
QString ConditionCaption(int typeCode, int condCode);
/// The values as a description shows them.
void ConditionValueTexts(const TFilterData& condition, QString& first, QString& second);
/// "dd.mm.yyyy", " hh:nn:ss" with a time of day; "" for 0.
QString DateDisplayText(double dateNumber);
/// The one-line description; the names of listed objects are asked through the connection.
QString ConditionDescription(TFilterData& condition, ravel::ServerConnection* connection);
void RefreshConditionCaption(TFilterData& condition, bool force, ravel::ServerConnection* connection);
/// The descriptions of the task's conditions, one a line.
QString TaskConditionsText(TTaskMasterClass& task);
QString VariantDisplayText(const ravel::Value& value, const QString& numberFormat, const QString& dateFormat,
                           const QString& timeFormat);

// --- query texts
// --------------------------------------------------------------------------------------------- Written for
// the filter server, which accepts only this grammar. A value that is no number where a number goes, no id
// where an id goes, or that would break an extra-data line is refused with ravel::Error.

/// The literal of one value of a column of the type, for the condition code; upper: the second value of a
/// range.
QString SqlValueText(const QString& value, bool upper, int typeCode, int condCode);
/// Operator and values of a condition on a column.
QString SqlConditionText(int typeCode, int condCode, const QString& par1, const QString& par2);
/// Operator and values of a condition on the identity of a related object.
QString SqlListConditionText(int condCode, const QString& par1);
/// The whole text of one condition; empty for none (an extra-data one among them).
QString ConditionSqlText(UniverseFilterUnit2::TFltField& record);
/// The WHERE line ("1=1" without conditions) and the extra-data lines; always true.
bool BuildWhere(QVector<UniverseFilterUnit2::TFltField>& conditions, QStringList& where,
                QStringList& extParams);
bool BuildExtParamList(const QVector<UniverseFilterUnit2::TFltField>& conditions, QStringList& lines);
/// "SELECT  T<root>.<key> FROM ", the root's FROM line and the LEFT JOIN lines.
bool BuildSelectFrom(const QVector<UniverseFilterUnit2::TTableList>& tables, QStringList& lines);
QString AggregateSqlText(const UniverseFilterUnit2::TAggList& aggregate);
/// The parts of the grouping query. With a task, a relation's join is preceded by those of its ancestors
/// not yet joined, and the relations of aggregates are joined too.
bool BuildGroupJoins(const QVector<UniverseFilterUnit2::TFltField>& columns,
                     const QVector<UniverseFilterUnit2::TAggList>& aggregates, QStringList& columnLines,
                     QStringList& groupLines, QStringList& fromLines, QStringList& orderLines,
                     const TTaskMasterClass* task = nullptr);

/// The texts of one condition set for the result providers.
struct TaskQuery {
    QString sql;      // "@SQLText" + n
    ravel::Value ext; // "@FltExtPatam" + n: the extra-data lines trimmed, Null for none
};

/// The query of a task: its own conditions, then (unless it is the general task itself) the general task's,
/// then the drill-down records. The tables joined are the root, every relation a condition names and
/// their ancestors, parents first. Throws "Не заданы условия поиска" when the task has no condition.
TaskQuery TaskQueryText(const TTaskMasterClass& task, const TTaskMasterClass* general,
                        const QVector<UniverseFilterUnit2::TFltField>& drillDown = {});

/// One grouping row of a filter ("id_Prop", "id_Rel", "id_RelParent", "TableName", "RelField", "FieldName",
/// "KeyField", "ObjNameField"); id_Prop Null groups by the object's name.
UniverseFilterUnit2::TFltField GroupColumnRecord(const TTaskMasterClass& task, const ravel::Value& id_Prop,
                                                 const ravel::Value& ID_Rel);
/// One aggregate row ("id_Rel", "FieldName", "AggCode").
UniverseFilterUnit2::TAggList AggregateRecord(const TTaskMasterClass& task, const ravel::Value& id_Prop,
                                              const ravel::Value& ID_Rel, int aggCode);

/// The grouping query ("@TreeSQL") over the general task's root, the grouping columns and the aggregates.
QString BuildTreeQuery(const TTaskMasterClass& general, const QVector<UniverseFilterUnit2::TFltField>& groups,
                       const QVector<UniverseFilterUnit2::TAggList>& aggregates);
