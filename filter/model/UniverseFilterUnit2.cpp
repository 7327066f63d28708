/*
 * Turns the conditions set on a task's objects and properties into captions for people and query
 * texts for the server, and loads the objects and properties those conditions refer to.
 * LoadFilterObjects fills the task first; AddCondition then looks up its target there.
 * TaskQueryText flattens the conditions into records, lists the tables they need and passes both
 * to BuildSelectFrom and BuildWhere. Conditions on detail tables become EXISTS subqueries, and
 * extra-parameter conditions leave the SQL for lines of their own. BuildTreeQuery writes a grouped
 * query with the same aliases, T and the relation's number.
 */
#include "filter/model/UniverseFilterUnit2.h"

#include "common/Names.h"
#include "filter/model/FilterTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/data/RewordedError.h"
#include "platform/net/ServerConnection.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

using namespace ravel;

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString aliasText(const Value& alias) {
    return QString::number(alias.toInt());
}

QString aliasText(int alias) {
    return QString::number(alias);
}

// trunc rounds towards zero, so this works for negative numbers too: -1.5 has a fraction, -2 has
// none. In a day number the fraction is the time of day, 0.5 being noon.
bool hasFraction(double n) {
    return n != std::trunc(n);
}

// A day number written with a date-time format; "" for 0.
QString dayNumberText(double n, const QString& dateFormat, const QString& timeFormat, bool blankBeforeTime) {
    // The format is put together from the parts the number has: 45000 gets the date alone, 45000.5
    // the date, a blank and the time, and 0.5 the time alone. With blankBeforeTime the last case
    // keeps its blank and gives " 12:00:00".
    QString format;
    if (std::trunc(n) != 0)
        format = dateFormat;
    if (hasFraction(n)) {
        if (!format.isEmpty() || blankBeforeTime)
            format += QLatin1Char(' ');
        format += timeFormat;
    }
    return format.isEmpty() ? QString() : DisplayFormat::formatDateTime(DateTime::fromOle(n), format);
}

bool isNumberText(const QString& text) {
    // Digits with at most one point, such as "5", "5." or ".5". Exponents, "nan" and "inf" are
    // refused, so a text that passes can stand in a query as a plain decimal number.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return re.match(text.trimmed()).hasMatch();
}

bool isIdText(const QString& text) {
    // The limit of 18 digits keeps the number within a signed 64-bit integer, whose maximum has
    // 19. ConditionDescription counts on this when it calls toLongLong without checking for
    // overflow.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    return re.match(text.trimmed()).hasMatch();
}

// The number of a date value; false for a text that is no number.
bool readDayNumber(const QString& value, double* n) {
    // Either a comma or a point may be the decimal sign, and everything from the first semicolon
    // on is dropped: "45000,5;45010" gives 45000.5.
    QString t = value;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = t.trimmed();
    const qsizetype semicolon = t.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        t = t.left(semicolon).trimmed();
    *n = 0;
    // An empty value succeeds as 0. A wrong text leaves 0 in n as well, so only the return value
    // tells the two apart.
    if (t.isEmpty())
        return true;
    if (!isNumberText(t))
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // A long enough row of digits passes the pattern but overflows a double; these checks refuse
    // it.
    if (!ok || !std::isfinite(d))
        return false;
    *n = d;
    return true;
}

// Only the decimal sign is changed and the digits stay as typed, so nothing is lost to rounding:
// "1,50" gives "1.50". An empty text throws, and the message shows the value as it was given.
QString numberLiteral(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!isNumberText(v))
        throw Error(filtertext::NotANumber.arg(value));
    return v;
}

// Throws for an empty text as well. An id that passes is returned unchanged, with any blanks
// around it.
QString checkedId(const QString& value) {
    if (!isIdText(value))
        throw Error(filtertext::NotAnId.arg(value));
    return value;
}

// How the values of an extra-data line are checked: ids of objects, numbers, or a text that cannot break
// the line.
enum class ExtValueRule { Ids, Numbers, Text };

// split keeps empty parts, so an empty list counts as one empty item. The Ids and Numbers rules
// throw on that, as they do on "5;;7", while Text accepts it.
void checkListItems(const QString& list, ExtValueRule rule) {
    for (const QString& item : list.split(QLatin1Char(';'))) {
        switch (rule) {
        case ExtValueRule::Ids:
            checkedId(item);
            break;
        case ExtValueRule::Numbers:
            numberLiteral(item);
            break;
        // BuildExtParamList writes the value into a line whose parts are divided by this
        // separator. The separator or a line break inside the value would change the number of
        // parts or lines.
        case ExtValueRule::Text:
            if (item.contains(QLatin1String("</>")) || item.contains(QLatin1Char('\r')) ||
                item.contains(QLatin1Char('\n')))
                throw Error(filtertext::BadExtValue.arg(item));
            break;
        }
    }
}

// Writes the operator with its values unquoted, for object conditions and for extra-data lines:
// InList with "5;7" gives " IN (5,7)". Codes without a case here, such as Greater or Contains,
// give an empty text.
QString listConditionText(int condCode, const QString& par1, ExtValueRule rule) {
    switch (condCode) {
    case condcode::Equal:
    case condcode::NotEqual: {
        const QString v = par1.trimmed();
        if (rule == ExtValueRule::Ids)
            checkedId(v);
        else if (rule == ExtValueRule::Numbers)
            numberLiteral(v);
        else
            checkListItems(v, rule);
        return (condCode == condcode::Equal ? QStringLiteral("=") : QStringLiteral("<>")) + v;
    }
    case condcode::Empty:
        return QStringLiteral(" IS NULL");
    case condcode::NotEmpty:
        return QStringLiteral(" IS NOT NULL");
    case condcode::InList:
    case condcode::NotInList: {
        QString v = par1.trimmed();
        // The check has to come before the replacement below, because it finds the items by their
        // semicolons.
        checkListItems(v, rule);
        v.replace(QLatin1Char(';'), QLatin1Char(','));
        return (condCode == condcode::InList ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN (")) + v +
               QLatin1Char(')');
    }
    default:
        return QString();
    }
}

// The codes that ConditionSqlText turns round for a detail table, where "not equal" has to mean
// that no detail row is equal, not that some row differs.
bool isNegatedCode(int code) {
    return code == condcode::NotEqual || code == condcode::NotContains || code == condcode::NotInList;
}

// The operator of a negated condition written affirmatively, for a subquery that NOT EXISTS negates.
QString affirmed(const QString& op) {
    // Only the start of the text is compared, so a value that happens to contain such an operator
    // stays as it is. The tail is kept: " NOT IN (5,7)" becomes "  IN (5,7)".
    static const std::pair<QLatin1StringView, QLatin1StringView> Swaps[] = {
        {QLatin1StringView("<>"), QLatin1StringView("=")},
        {QLatin1StringView(" NOT LIKE '%"), QLatin1StringView("  LIKE '%")},
        {QLatin1StringView(" NOT LIKE '"), QLatin1StringView("  LIKE '")},
        {QLatin1StringView(" NOT IN ("), QLatin1StringView("  IN (")},
    };
    for (const auto& [from, to] : Swaps)
        if (op.startsWith(from, Qt::CaseInsensitive))
            return to + op.mid(from.size());
    return op;
}

// Appends a line, ending the list's previous last line with ", ".
void appendListed(QStringList& lines, const QString& line) {
    // The separator is added to the earlier line only when a further one arrives, so the last line
    // has none to remove.
    if (!lines.isEmpty())
        lines.last() += QStringLiteral(", ");
    lines.append(line);
}

// Copies what a join needs: the relation's number as alias, its parent's number and the link
// between them. RelField is a column of the parent's table, KeyField a column of the relation's
// own.
UniverseFilterUnit2::TTableList tableOf(const TObjData& o) {
    UniverseFilterUnit2::TTableList t;
    t.Alias = o.ID_Rel.toInt();
    t.ParentAlias = o.id_RelParent;
    t.TableName = o.TableName;
    t.RelField = o.RelField.toString();
    t.KeyField = o.KeyField;
    t.isDetail = o.isDetail;
    t.isExtParam = o.isExtParam;
    return t;
}

// The relation and its ancestors, the root-most first; a loop in the universe ends the walk.
QVector<const TObjData*> chainOf(const TTaskMasterClass& task, const TObjData* relation) {
    // Walks upwards by id_RelParent and puts each step in front: relation 5 under 2 under 1 gives
    // 1, 2, 5. A null relation gives an empty chain.
    QVector<const TObjData*> chain;
    QSet<const TObjData*> seen;
    for (const TObjData* o = relation; o && !seen.contains(o); o = task.FindRel(o->id_RelParent)) {
        seen.insert(o);
        chain.prepend(o);
    }
    return chain;
}

// The table list of a query: each relation once, its ancestors before it.
class TableListing {
public:
    QVector<UniverseFilterUnit2::TTableList> tables;

    // The first record with an alias stays and later ones are ignored. The order of the calls
    // matters, because BuildSelectFrom writes its joins in this order and an ON clause can refer
    // only to tables already named.
    void add(const UniverseFilterUnit2::TTableList& t) {
        if (m_aliases.contains(t.Alias))
            return;
        m_aliases.insert(t.Alias);
        tables.append(t);
    }
    void addChain(const TTaskMasterClass& task, const TObjData* relation) {
        for (const TObjData* o : chainOf(task, relation))
            add(tableOf(*o));
    }
    // A condition's target: a property's relation with its ancestors; for an object, the parent relation
    // whose link column the condition reads.
    void addTarget(const TTaskMasterClass& fallback, const TUFDBObj* target) {
        // The target may belong to the general task rather than the one being queried, so its
        // ancestors are looked up in its own Task, and in fallback only when it has none.
        if (!target)
            return;
        const TObjData* relation = target->relation();
        if (!relation)
            return;
        const TTaskMasterClass& owner = target->Task ? *target->Task : fallback;
        if (target->DataType == fieldtype::Object)
            addChain(owner, owner.FindRel(relation->id_RelParent));
        else
            addChain(owner, relation);
    }

private:
    QSet<int> m_aliases;
};

// Flattens a condition and its target into the record the query builders read. Target is
// dereferenced without a check, so callers pass only conditions that have one.
UniverseFilterUnit2::TFltField conditionRecord(const TFilterData& f) {
    const TUFDBObj& t = *f.Target;
    UniverseFilterUnit2::TFltField r;
    r.Alias = t.GetRelID().toInt();
    r.ParentAlias = t.GetRelParentID();
    r.TableName = t.GetTableName();
    r.RelField = t.GetRelField();
    r.KeyField = t.GetKeyField();
    r.id_Prop = t.GetPropID();
    r.Par1 = f.Par1;
    r.Par2 = f.GetPar2();
    // A condition whose operator is not chosen yet says nothing.
    r.CondCode = f.CondCode == 0 ? Value() : Value(qint64(f.CondCode));
    r.isDetail = t.GetIsDetail();
    r.isExtParam = t.GetIsExtParam();
    r.TypeCode = t.DataType;
    r.FieldName = t.GetFieldName();
    return r;
}

} // namespace

// --- values
// -------------------------------------------------------------------------------------------------

quint8 FieldTypeCode(const QString& fieldType) {
    // Case and outer blanks do not count, so " int " is Integer. An unknown name gives Other
    // instead of an error, and SqlValueText has no literal for that type.
    const QString t = fieldType.toUpper().trimmed();
    if (t == QLatin1String("INT"))
        return fieldtype::Integer;
    if (t == QLatin1String("FLOAT"))
        return fieldtype::Real;
    if (t == QLatin1String("DATE"))
        return fieldtype::Date;
    if (t == QLatin1String("STR"))
        return fieldtype::String;
    if (t == QLatin1String("BIT"))
        return fieldtype::Boolean;
    return fieldtype::Other;
}

// Gives 0 for an empty value and also for one that cannot be read. Code that must tell them apart
// calls readDayNumber, as SqlValueText does.
double ValueToDateNumber(const QString& value) {
    double n = 0;
    return readDayNumber(value, &n) ? n : 0;
}

// QString::number writes a decimal point whatever the locale, and 15 significant digits keep
// binary rounding out of the text, so 0.1 stays "0.1". Input that is not a number gives an empty
// text.
QString NumberValueText(const QString& typed) {
    double v = 0;
    if (NumberParser().readDouble(typed, &v) != NumberParser::Status::Number)
        return QString();
    // The query's fixed form.
    return QString::number(v, 'g', 15);
}

// A value the parser does not accept as a number is returned unchanged, so it stays visible in the
// field instead of vanishing.
QString NumberFieldText(const QString& value) {
    double v = 0;
    if (NumberParser().readDouble(value, &v) != NumberParser::Status::Number)
        return value;
    return DisplayFormat::formatFloat(v, QString());
}

// --- conditions
// -----------------------------------------------------------------------------------------------

bool AddCondition(TTaskMasterClass& task, const Value& id_Prop, const Value& id_Obj, const Value& ID_Rel,
                  int CondCode, const QString& Par1, const QString& Par2) {
    // A property takes precedence: id_Obj is used only when id_Prop is null, and either is looked
    // up together with ID_Rel. The target is found before the TFilterData is created, so a failed
    // lookup makes no condition.
    if (ID_Rel.isNull())
        return false;
    TUFDBObj* target = nullptr;
    if (!id_Prop.isNull())
        target = task.FindProp(static_cast<int>(id_Prop.toInt()), static_cast<int>(ID_Rel.toInt()));
    else if (!id_Obj.isNull())
        target = task.FindObj(static_cast<int>(id_Obj.toInt()), static_cast<int>(ID_Rel.toInt()));
    if (!target)
        return false;
    auto* f = new TFilterData(&task);
    f->SetTarget(target);
    // The code is stored in a byte, so it has to lie between 0 and 255.
    f->CondCode = static_cast<quint8>(CondCode);
    f->Par1 = Par1;
    f->Par2 = Par2;
    return true;
}

// The ids are handed on as Values and not as numbers, because AddCondition has to tell a NULL cell
// from 0.
bool AddConditionFromRow(TTaskMasterClass& task, ClientDataSet& row) {
    return AddCondition(task, row.fieldByName(QStringLiteral("id_Prop"))->value(),
                        row.fieldByName(QStringLiteral("id_Obj"))->value(),
                        row.fieldByName(QStringLiteral("id_Rel"))->value(),
                        static_cast<int>(row.fieldByName(QStringLiteral("CondCode"))->value().toInt()),
                        row.fieldByName(QStringLiteral("Par1"))->value().toString(),
                        row.fieldByName(QStringLiteral("Par2"))->value().toString());
}

// The target is looked up again by its ids, so the copy refers to an object or property of the
// receiving task. The result is false when that task has no such target. Caption and Names are not
// carried over.
bool CopyCondition(TTaskMasterClass& task, const TFilterData& condition) {
    if (!condition.Target)
        return false;
    const TUFDBObj& t = *condition.Target;
    return AddCondition(task, t.GetPropID(), t.GetObjID(), t.GetRelID(), condition.CondCode, condition.Par1,
                        condition.GetPar2());
}

// --- metadata
// ------------------------------------------------------------------------------------------------

namespace {

// A ServerError is thrown again with a text of this module before its message, and the original
// error is passed along with it. Other exceptions go through untouched.
DataPacket readUniverse(ServerConnection& connection, const QString& provider, const QString& param,
                        const Value& value) {
    Params params;
    setParam(params, param, value);
    try {
        return connection.openProvider(provider, params);
    } catch (const ServerError& e) {
        throw RewordedError(e, filtertext::CannotLoad + e.message());
    }
}

// Reads the row's cells by column name.
class PacketRow {
public:
    // Keeps a reference to the packet for its column names, so the packet must outlive this
    // object.
    PacketRow(const DataPacket& p, qsizetype row) : m_p(p), m_row(p.rows.row(row)) {}
    // A column the packet does not have, or a row that is too short, reads as a null Value and not
    // as an error.
    Value operator[](const char* name) const {
        const int i = m_p.fieldIndex(QString::fromLatin1(name));
        return i >= 0 && i < m_row.size() ? m_row[i] : Value();
    }

private:
    const DataPacket& m_p;
    const Row m_row;
};

} // namespace

// The task is cleared before the first read, so when the server fails the previous objects are
// already gone. Objects are read before properties because each property is attached to objects
// found in the task.
void LoadFilterObjects(ServerConnection& connection, int id_univ, TTaskMasterClass& task) {
    task.ClearObjects();
    const QString univ = QStringLiteral("@id_univ");
    const DataPacket objects =
        readUniverse(connection, names::provider::dsGetObj, univ, Value(qint64(id_univ)));
    for (qsizetype i = 0; i < objects.rows.size(); ++i) {
        const PacketRow r(objects, i);
        auto* o = new TObjData(&task);
        o->ID = static_cast<int>(r["id_Obj"].toInt());
        o->ID_Rel = r["ID_Rel"];
        o->id_RelParent = r["id_RelParent"];
        o->Name = r["RelName"].toString();
        o->isDetail = r["isDetail"].toBool();
        o->TableName = r["TableName"].toString();
        o->RelField = r["RelField"].toString();
        o->KeyField = r["KeyField"].toString();
        o->MinLen = static_cast<int>(r["MinLen"].toInt());
        o->ExtID = r["ExtID"];
        o->isExtParam = r["isExtParam"].toBool();
        o->NameField = r["NameField"];
    }
    const DataPacket props =
        readUniverse(connection, names::provider::dsGetUnivPropList, univ, Value(qint64(id_univ)));
    for (qsizetype i = 0; i < props.rows.size(); ++i) {
        const PacketRow r(props, i);
        const qint64 objId = r["id_Obj"].toInt();
        const QString descr = r["FieldDescr"].toString();
        const qsizetype bar = descr.indexOf(QLatin1Char('|'));
        // The loop walks a copy of the list, which is cheap because Qt shares the data, so it does
        // not depend on the task's list staying unchanged while properties are created.
        const QVector<TObjData*> objects = task.Objects;
        for (TObjData* o : objects) {
            // The search goes on after a match: an object id may occur under several relations,
            // and each of those objects gets a property of its own.
            if (o->ID != objId)
                continue;
            auto* p = new TPropData(&task);
            p->ID = static_cast<int>(r["id_Prop"].toInt());
            p->FieldName = r["FieldName"].toString();
            p->NeedAlias = r["NeedAlias"].toBool();
            p->DataType = FieldTypeCode(r["FieldType"].toString());
            p->Owner = o;
            o->PropList.append(p);
            if (bar < 0) {
                p->Name = descr;
                continue;
            }
            // The first bar divides the group from the name: "Address|City" puts City into the
            // group Address, and "A|B|C" gives the group A and the name "B|C". Groups belong to
            // one object and are reused when the name matches exactly.
            const QString groupName = descr.left(bar);
            TPropGrp* group = nullptr;
            for (TPropGrp* g : o->Groups)
                if (g->Name == groupName) {
                    group = g;
                    break;
                }
            if (!group) {
                group = new TPropGrp;
                group->Name = groupName;
                group->Owner = o;
                o->Groups.append(group);
            }
            group->Props.append(p);
            p->Group = group;
            p->Name = descr.mid(bar + 1);
        }
    }
}

// Changes only properties already in task.Props, so LoadFilterObjects has to run first. The type
// and NumPrm form a column name: type 1 with number 4 gives "DIG4", which is compared in capitals
// with the FieldName of properties marked NeedAlias. A property without a matching row stays as it
// was.
void LoadExtDataNames(const Value& id_business, ServerConnection& connection, TTaskMasterClass& task) {
    const DataPacket rows = readUniverse(connection, names::provider::dsOperExtDataNamez,
                                         QStringLiteral("@id_business"), id_business);
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        const PacketRow r(rows, i);
        const qint64 type = r["Type"].toInt();
        const char* prefix = type == 1 ? "Dig" : type == 2 ? "Str" : type == 3 ? "Date" : nullptr;
        if (!prefix)
            continue;
        const QString key = (QString::fromLatin1(prefix) + r["NumPrm"].toString()).toUpper();
        const bool visible = r["Visible"].toBool();
        const Value name = r["ParName"];
        for (TPropData* p : task.Props) {
            if (!p->NeedAlias || p->FieldName.toUpper() != key)
                continue;
            // A row that is visible but has no name hides the property too. Its old Name is then
            // kept and only Shown changes.
            if (visible && !name.isNull()) {
                p->Name = name.toString();
                p->Shown = true;
            } else {
                p->Shown = false;
            }
        }
    }
}

// The third argument is an empty place that is read back after the call as the name. It counts
// only when the answer is 1; otherwise the result is an empty text.
QString GetObjectName(int id_Obj, qint64 id, ServerConnection& connection) {
    QVector<Value> args{Value(qint64(id_Obj)), Value(id), Value()};
    const Value answer = connection.call(names::method::FLT_ObjGetProp, args);
    return answer.toInt() == 1 && args.size() > 2 ? args[2].toString() : QString();
}

// --- descriptions
// --------------------------------------------------------------------------------------------

void FillOperatorList(QVector<FilterOperatorItem>& list, int typeCode, bool isDetail, bool isExtParam) {
    // The codes are written as numbers and have to agree with the condcode constants used by the
    // caption and SQL functions. An extra parameter of object type offers equality and the list
    // only, and texts of detail tables lack the list, prefix and suffix operators. An unknown type
    // leaves the list empty.
    list.clear();
    auto add = [&list](const char* caption, int code) { list.append({QString::fromUtf8(caption), code}); };
    switch (typeCode) {
    case fieldtype::Object:
        add("Равно", 3);
        if (!isExtParam) {
            add("Не равно", 4);
            add("Пустое", 11);
            add("Не пустое", 12);
        }
        add("Входит в список", 19);
        if (!isExtParam)
            add("Не входит в список", 20);
        break;
    case fieldtype::Boolean:
        add("Да", 1);
        add("Нет", 2);
        add("Пустое", 11);
        add("Не пустое", 12);
        break;
    case fieldtype::String:
        add("Равно", 3);
        add("Не равно", 4);
        add("Пустое", 11);
        add("Не пустое", 12);
        if (!isDetail) {
            add("Входит в список", 19);
            add("Не входит в список", 20);
        }
        add("Содержит", 13);
        add("Не содержит", 14);
        if (!isDetail) {
            add("Начинается с", 15);
            add("Не начинается с", 16);
            add("Заканчивается на", 17);
            add("Не заканчивается на", 18);
        }
        break;
    case fieldtype::Integer:
    case fieldtype::Real:
    case fieldtype::Date:
        add("Равно", 3);
        add("Не равно", 4);
        add("Больше", 5);
        add("Больше или равно", 6);
        add("Меньше", 7);
        add("Меньше или равно", 8);
        add("Находится между", 9);
        add("Не находится между", 10);
        add("Пустое", 11);
        add("Не пустое", 12);
        add("Входит в список", 19);
        add("Не входит в список", 20);
        break;
    default:
        break;
    }
}

// An empty label means that the operator takes no value. The first test counts on 0, for no
// operator chosen, and the yes and no codes lying below Equal.
QString FirstValueLabel(int condCode) {
    if (condCode < condcode::Equal || condCode == condcode::Empty || condCode == condcode::NotEmpty)
        return QString();
    if (condCode == condcode::Between || condCode == condcode::NotBetween)
        return QStringLiteral("1-е значение");
    return QStringLiteral("Значение");
}

QString SecondValueLabel(int condCode) {
    return condCode == condcode::Between || condCode == condcode::NotBetween ? QStringLiteral("2-е значение")
                                                                             : QString();
}

QString ConditionCaption(int typeCode, int condCode) {
    switch (condCode) {
    case condcode::IsTrue:
        return QStringLiteral(": Да");
    case condcode::IsFalse:
        return QStringLiteral(": Нет");
    case condcode::Equal:
    case condcode::InList:
        return QStringLiteral(": ");
    case condcode::NotEqual:
    case condcode::NotInList:
        return QStringLiteral("кроме: ");
    case condcode::Empty:
        return QStringLiteral("Пустое");
    case condcode::NotEmpty:
        return QStringLiteral("Не пустое");
    default:
        break;
    }
    // Codes outside this range, such as Contains, have no caption, so their description shows just
    // the name and the value. The test also keeps the index below within the arrays.
    if (condCode < condcode::Greater || condCode > condcode::NotBetween)
        return QString();
    static const char* const Numbers[] = {"Больше ",           "Больше или равно ", "Меньше ",
                                          "Меньше или равно ", "Находится между ",  "Не находится между "};
    static const char* const Dates[] = {"с ",        "с(включительно) ", "до ", "до(включительно) ",
                                        "в период ", "Не в период "};
    // The six codes from Greater to NotBetween must stay consecutive, and both arrays must keep
    // their order. With Greater as 5 and Between as 9, as FillOperatorList has them, the index is
    // 4: "Находится между " for numbers and "в период " for dates.
    const int i = condCode - condcode::Greater;
    // The types are tested as a range, so the numeric order of the fieldtype codes matters here.
    if (typeCode >= fieldtype::String && typeCode <= fieldtype::Real)
        return QString::fromUtf8(Numbers[i]);
    if (typeCode == fieldtype::Date)
        return QString::fromUtf8(Dates[i]);
    return QString();
}

// 0 gives an empty text instead of the base date, and a whole day is shown without a time.
QString DateDisplayText(double dateNumber) {
    return dayNumberText(dateNumber, QString(DisplayFormat::DateShape), QStringLiteral("hh:nn:ss"), false);
}

// Both texts are cleared first, so a condition without a target gives two empty ones. Dates and
// numbers are turned from their stored form into display form, while other types are shown as
// stored.
void ConditionValueTexts(const TFilterData& condition, QString& first, QString& second) {
    first.clear();
    second.clear();
    if (!condition.Target)
        return;
    const quint8 type = condition.Target->DataType;
    auto shown = [type](const QString& v) {
        if (type == fieldtype::Date)
            return DateDisplayText(ValueToDateNumber(v));
        if (type == fieldtype::Integer || type == fieldtype::Real)
            return NumberFieldText(v);
        return v;
    };
    if (!condition.Par1.isEmpty())
        first = shown(condition.Par1);
    const QString par2 = condition.GetPar2();
    if (!par2.isEmpty())
        second = shown(par2);
}

// For an object, Par1 holds ids divided by semicolons, and their names are shown instead. Each
// valid id costs one server call when there is a connection. The condition is not const because
// its Names list is rebuilt on the way.
QString ConditionDescription(TFilterData& condition, ServerConnection* connection) {
    const TUFDBObj* target = condition.Target;
    if (!target)
        return QString();
    const bool object = dynamic_cast<const TObjData*>(target) != nullptr;
    QString first;
    QString second;
    if (object)
        first = condition.Par1;
    else
        ConditionValueTexts(condition, first, second);
    QString text = target->GetFullName();
    const int code = condition.CondCode;
    if (code != 0)
        text += QLatin1Char(' ') + ConditionCaption(target->DataType, code);
    const bool names = code == condcode::Equal || code == condcode::NotEqual || code == condcode::InList ||
                       code == condcode::NotInList;
    if (!first.isEmpty() && names && object) {
        condition.Names.clear();
        QString joined;
        const QStringList ids = first.split(QLatin1Char(';'));
        for (int i = 0; i < ids.size(); ++i) {
            // An id that is no whole number names nothing; the server is not asked.
            QString name;
            if (connection && isIdText(ids[i]))
                name = GetObjectName(target->ID, ids[i].trimmed().toLongLong(), *connection);
            if (i > 0)
                joined += QStringLiteral("; ");
            joined += name;
            // The text grows from id to id, so for the names A and B the list gets "A" and then
            // "A; B". An id without a name still keeps its place: A, nothing and C give "A; ; C".
            condition.Names.append(joined);
        }
        return text + QLatin1Char(' ') + joined;
    }
    if (!first.isEmpty())
        text += QLatin1Char(' ') + first;
    if (!second.isEmpty())
        text += QStringLiteral(" и ") + second;
    return text;
}

// The caption serves as a cache. Nothing here notices a changed operator or value, so after such a
// change the caller has to pass force.
void RefreshConditionCaption(TFilterData& condition, bool force, ServerConnection* connection) {
    if (force || condition.Caption.isEmpty())
        condition.Caption = ConditionDescription(condition, connection);
}

// Only missing captions are built, and they are stored in their conditions, so a later call need
// not ask the server for the same names again.
QString TaskConditionsText(TTaskMasterClass& task) {
    QStringList lines;
    for (TFilterData* f : task.Filters) {
        if (f->Caption.isEmpty())
            RefreshConditionCaption(*f, true, task.Connection);
        lines.append(f->Caption);
    }
    return lines.join(CrLf);
}

// Dates go through dayNumberText, so midnight shows no time and a bare time of day has no blank
// before it. Null and kinds without a case give an empty text.
QString VariantDisplayText(const Value& value, const QString& numberFormat, const QString& dateFormat,
                           const QString& timeFormat) {
    switch (value.kind()) {
    case Value::Kind::Integer:
        return QString::number(value.asInt());
    case Value::Kind::String:
        return value.asString();
    case Value::Kind::Float:
        return DisplayFormat::formatFloat(value.asFloat(), numberFormat);
    case Value::Kind::Currency:
        return DisplayFormat::formatCurrency(value.asCurrency(), numberFormat);
    case Value::Kind::DateTime:
        return dayNumberText(value.asDateTime().toOle(), dateFormat, timeFormat, false);
    case Value::Kind::Boolean:
        return value.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default:
        return QString();
    }
}

// --- query texts
// ---------------------------------------------------------------------------------------------

QString SqlValueText(const QString& value, bool upper, int typeCode, int condCode) {
    switch (typeCode) {
    case fieldtype::String: {
        QString v = value;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        // For the LIKE operators SqlConditionText adds the quotes and percent signs itself, so
        // only the inner text is returned: "it's" gives it''s here and 'it''s' below. The test
        // needs the codes from Contains to NotEndsWith to be consecutive.
        if (condCode >= condcode::Contains && condCode <= condcode::NotEndsWith)
            return v;
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    case fieldtype::Integer:
    case fieldtype::Real:
        return numberLiteral(value);
    case fieldtype::Date: {
        double n = 0;
        // Reads the number directly and not through ValueToDateNumber, so a wrong text throws
        // instead of quietly becoming 0.
        if (!readDayNumber(value, &n))
            throw Error(filtertext::NotADate.arg(value));
        // The upper end of a range given as a whole day moves to that day's last second: 45010
        // becomes 45010 and 86399/86400, which is 23:59:59. Otherwise BETWEEN would stop at
        // midnight and miss the rest of the day. An end with a time of its own is left alone.
        if (upper && (condCode == condcode::Between || condCode == condcode::NotBetween) && !hasFraction(n))
            n += 1.0 - 1.0 / 86400.0;
        return QLatin1Char('\'') +
               dayNumberText(n, QStringLiteral("yyyy.mm.dd"), QStringLiteral("hh:nn:ss"), true) +
               QLatin1Char('\'');
    }
    default:
        return QString();
    }
}

QString SqlConditionText(int typeCode, int condCode, const QString& par1, const QString& par2) {
    // par1 is turned into a literal only when an operator asks for it, so IsTrue or Empty cannot
    // fail on a leftover value that would not convert.
    auto l = [&] { return SqlValueText(par1, false, typeCode, condCode); };
    switch (condCode) {
    case condcode::IsTrue:
        return QStringLiteral("=1");
    case condcode::IsFalse:
        return QStringLiteral("=0");
    case condcode::Equal:
        return QLatin1Char('=') + l();
    case condcode::NotEqual:
        return QStringLiteral("<>") + l();
    case condcode::Greater:
        return QLatin1Char('>') + l();
    case condcode::GreaterOrEqual:
        return QStringLiteral(">=") + l();
    case condcode::Less:
        return QLatin1Char('<') + l();
    case condcode::LessOrEqual:
        return QStringLiteral("<=") + l();
    case condcode::Between:
    case condcode::NotBetween:
        return (condCode == condcode::Between ? QStringLiteral(" BETWEEN ")
                                              : QStringLiteral(" NOT BETWEEN ")) +
               l() + QStringLiteral(" AND ") + SqlValueText(par2, true, typeCode, condCode);
    case condcode::Empty:
        return QStringLiteral(" IS NULL");
    case condcode::NotEmpty:
        return QStringLiteral(" IS NOT NULL");
    case condcode::Contains:
        return QStringLiteral(" LIKE '%") + l() + QStringLiteral("%'");
    case condcode::NotContains:
        return QStringLiteral(" NOT LIKE '%") + l() + QStringLiteral("%'");
    case condcode::BeginsWith:
        return QStringLiteral(" LIKE '") + l() + QStringLiteral("%'");
    case condcode::NotBeginsWith:
        return QStringLiteral(" NOT LIKE '") + l() + QStringLiteral("%'");
    case condcode::EndsWith:
        return QStringLiteral(" LIKE '%") + l() + QLatin1Char('\'');
    case condcode::NotEndsWith:
        return QStringLiteral(" NOT LIKE '%") + l() + QLatin1Char('\'');
    case condcode::InList:
    case condcode::NotInList: {
        // A blank after the semicolon is taken as part of the separator: "a; b" on a String column
        // gives " IN ('a','b')". An empty item becomes an empty literal for texts but throws for
        // numbers.
        QString list = par1.trimmed();
        list.replace(QStringLiteral("; "), QStringLiteral(";"));
        list = list.trimmed();
        // Each item is a literal of the column's type, as a single value would be.
        const int itemType =
            typeCode == fieldtype::String || typeCode == fieldtype::Date ? typeCode : fieldtype::Real;
        QStringList items;
        for (const QString& item : list.split(QLatin1Char(';')))
            items.append(SqlValueText(item, false, itemType, condCode));
        return (condCode == condcode::InList ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN (")) +
               items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    default:
        return QString();
    }
}

QString SqlListConditionText(int condCode, const QString& par1) {
    return listConditionText(condCode, par1, ExtValueRule::Ids);
}

// Gives an empty text when the condition adds nothing to WHERE: no operator is chosen, or it is an
// extra parameter, which BuildExtParamList writes. The record is not const because a TypeCode of 0
// is filled in from FieldType.
QString ConditionSqlText(UniverseFilterUnit2::TFltField& r) {
    if (r.CondCode.isNull() || r.isExtParam)
        return QString();
    const bool onColumn = !r.id_Prop.isNull();
    // An object is compared by its parent's column for it; the root, which has no parent, by its own key.
    const bool root = !onColumn && r.ParentAlias.isNull();
    // A property Price of relation 3 is read as T3.Price. An object of relation 3 under relation 2
    // is read as T2 with the RelField of 3, so its own table need not be joined.
    QString column = onColumn || root
                         ? QLatin1Char('T') + aliasText(r.Alias) + QLatin1Char('.') +
                               (r.FieldName.isEmpty() || root ? r.KeyField : r.FieldName)
                         : QLatin1Char('T') + aliasText(r.ParentAlias) + QLatin1Char('.') + r.RelField;
    if (r.TypeCode == 0)
        r.TypeCode = FieldTypeCode(r.FieldType);
    const int type = r.TypeCode;
    const int code = static_cast<int>(r.CondCode.toInt());
    // A NULL text is treated as an empty one, so "not equal" also keeps rows with NULL, which a
    // plain SQL comparison would drop. The two NULL tests need the bare column, because ISNULL
    // would hide from them exactly what they look for.
    if (type == fieldtype::String && code != condcode::Empty && code != condcode::NotEmpty)
        column = QStringLiteral("ISNULL(") + column + QStringLiteral(",'')");
    // The range test needs the codes from Equal to LessOrEqual to be consecutive. Between is not
    // among them because SqlValueText extends its upper end instead.
    const bool dayCompare = (code >= condcode::Equal && code <= condcode::LessOrEqual) ||
                            code == condcode::InList || code == condcode::NotInList;
    // When the values are whole days, the column loses its time too, by way of a text that holds
    // the date only, so 15 March 14:30 equals 15 March. If a value has a time, the column is
    // compared as it stands.
    if (type == fieldtype::Date && dayCompare && !hasFraction(ValueToDateNumber(r.Par1)) &&
        !hasFraction(ValueToDateNumber(r.Par2)))
        column = QStringLiteral("CAST(CONVERT(VARCHAR, ") + column + QStringLiteral(", 1) AS DATETIME)");
    QString op = onColumn ? SqlConditionText(type, code, r.Par1, r.Par2) : SqlListConditionText(code, r.Par1);
    if (!r.isDetail)
        return column + op;
    QString prefix;
    // "Not equal to 5" becomes NOT EXISTS with "=5" inside. With the negative operator inside
    // EXISTS, a parent with the detail values 5 and 6 would pass because of the 6. A parent
    // without detail rows passes this form as well.
    if (isNegatedCode(code)) {
        prefix = QStringLiteral("NOT ");
        op = affirmed(op);
    }
    // For relation 7 under relation 2 the subquery reads T7 and ties it to T2 of the outer query,
    // so the parent's table must be listed there.
    return prefix + QStringLiteral(" EXISTS(SELECT * FROM ") + r.TableName + QStringLiteral(" T") +
           aliasText(r.Alias) + QStringLiteral(" (NOLOCK)") + QStringLiteral(" WHERE ") + QLatin1Char('T') +
           aliasText(r.ParentAlias) + QLatin1Char('.') + r.RelField + QStringLiteral(" = T") +
           aliasText(r.Alias) + QLatin1Char('.') + r.KeyField + QStringLiteral(" AND ") + column + op +
           QLatin1Char(')');
}

// where receives a single entry with the conditions joined by AND, or "1=1" when there are none,
// so that the WHERE keyword is followed by a condition. The extra parameters are taken from the
// same records.
bool BuildWhere(QVector<UniverseFilterUnit2::TFltField>& conditions, QStringList& where,
                QStringList& extParams) {
    QStringList texts;
    for (UniverseFilterUnit2::TFltField& r : conditions) {
        const QString t = ConditionSqlText(r);
        if (!t.isEmpty())
            texts.append(t);
    }
    where.clear();
    if (texts.isEmpty()) {
        where.append(QStringLiteral("1=1"));
    } else {
        // Joined between the conditions only: a line break inside a value stays the value's.
        auto isBlank = [](QChar c) { return c.isSpace(); };
        // With one condition, first and last are the same string. The front is therefore cut
        // before last.size() is read, so that the end is counted on the shortened text.
        QString &first = texts.first(), &last = texts.last();
        qsizetype lead = 0;
        while (lead < first.size() && isBlank(first[lead]))
            ++lead;
        first.remove(0, lead);
        qsizetype end = last.size();
        while (end > 0 && isBlank(last[end - 1]))
            --end;
        last.truncate(end);
        where.append(texts.join(QStringLiteral(" AND") + CrLf));
    }
    return BuildExtParamList(conditions, extParams);
}

// Each line has three parts, and the separator follows each of them: the key field, a flag and the
// condition. Key K with Equal and "5" gives K, 0 and =5. The flag is 1 for NotEqual, NotInList,
// Empty and NotEmpty.
bool BuildExtParamList(const QVector<UniverseFilterUnit2::TFltField>& conditions, QStringList& lines) {
    lines.clear();
    for (const UniverseFilterUnit2::TFltField& r : conditions) {
        if (!r.isExtParam)
            continue;
        const int code = static_cast<int>(r.CondCode.toInt());
        const bool negative = code == condcode::NotEqual || code == condcode::Empty ||
                              code == condcode::NotEmpty || code == condcode::NotInList;
        const int type = r.TypeCode ? r.TypeCode : FieldTypeCode(r.FieldType);
        // A record without a property compares objects, so its values must be ids. Types other
        // than the two numeric ones, dates included, are checked as text.
        const ExtValueRule rule = r.id_Prop.isNull() ? ExtValueRule::Ids
                                  : type == fieldtype::Integer || type == fieldtype::Real
                                      ? ExtValueRule::Numbers
                                      : ExtValueRule::Text;
        lines.append(r.KeyField + QStringLiteral("</>") + (negative ? QLatin1Char('1') : QLatin1Char('0')) +
                     QStringLiteral("</>") + listConditionText(code, r.Par1, rule) + QStringLiteral("</>"));
    }
    return true;
}

// The table without a parent supplies FROM and the one selected column, its key. The others become
// LEFT JOINs, which keep a row even when its link finds nothing. Parents must come before their
// children in the list, as TableListing arranges. NOLOCK reads without waiting for writers and may
// therefore see uncommitted rows.
bool BuildSelectFrom(const QVector<UniverseFilterUnit2::TTableList>& tables, QStringList& lines) {
    QString column;
    QString from;
    QStringList joins;
    for (const UniverseFilterUnit2::TTableList& t : tables) {
        // A joined detail table would repeat the root's row for each of its detail rows, so
        // details are read in the subquery that ConditionSqlText writes.
        if (t.isDetail || t.isExtParam)
            continue;
        const QString table =
            t.TableName + QStringLiteral(" T") + aliasText(t.Alias) + QStringLiteral(" (NOLOCK)");
        if (!t.ParentAlias.isNull()) {
            joins.append(QStringLiteral("LEFT JOIN ") + table + QStringLiteral(" ON T") +
                         aliasText(t.ParentAlias) + QLatin1Char('.') + t.RelField + QStringLiteral(" = T") +
                         aliasText(t.Alias) + QLatin1Char('.') + t.KeyField);
        } else {
            from = table;
            column = QStringLiteral(" T") + aliasText(t.Alias) + QLatin1Char('.') + t.KeyField;
        }
    }
    lines.clear();
    lines.append(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM "));
    lines.append(from);
    lines.append(joins);
    return true;
}

// The code is an index into the functions, so code 2 on column Price of alias 3 gives
// "COUNT(T3.Price)". A code above 4 gives the bare column, which also keeps the index within the
// array.
QString AggregateSqlText(const UniverseFilterUnit2::TAggList& a) {
    const QString column = QLatin1Char('T') + aliasText(a.Alias) + QLatin1Char('.') + a.FieldName;
    static const char* const Functions[] = {"SUM(", "AVG(", "COUNT(", "MAX(", "MIN("};
    if (a.AggCode > 4)
        return column;
    return QString::fromLatin1(Functions[a.AggCode]) + column + QLatin1Char(')');
}

// The first entry of columns supplies only its table. The others are selected, grouped and sorted
// by, and the aggregates follow them as F0, F1 and so on. Without a task, neither ancestors nor
// the aggregates' tables can be looked up, so columns has to bring every table that is needed.
bool BuildGroupJoins(const QVector<UniverseFilterUnit2::TFltField>& columns,
                     const QVector<UniverseFilterUnit2::TAggList>& aggregates, QStringList& columnLines,
                     QStringList& groupLines, QStringList& fromLines, QStringList& orderLines,
                     const TTaskMasterClass* task) {
    columnLines.clear();
    groupLines.clear();
    fromLines.clear();
    orderLines.clear();
    QSet<int> joined;
    auto joinTable = [&](const UniverseFilterUnit2::TTableList& t) {
        if (joined.contains(t.Alias))
            return;
        joined.insert(t.Alias);
        const QString table =
            t.TableName + QStringLiteral(" T") + aliasText(t.Alias) + QStringLiteral(" (NOLOCK)");
        // The table without a parent goes to the front whenever it is met, because the LEFT JOIN
        // lines need a table before them.
        if (t.ParentAlias.isNull()) {
            fromLines.prepend(table);
            return;
        }
        fromLines.append(QStringLiteral("LEFT JOIN ") + table + QStringLiteral(" ON T") +
                         aliasText(t.ParentAlias) + QLatin1Char('.') + t.RelField + QStringLiteral(" = T") +
                         aliasText(t.Alias) + QLatin1Char('.') + t.KeyField);
    };
    auto joinAncestors = [&](const Value& parentAlias) {
        if (!task)
            return;
        for (const TObjData* o : chainOf(*task, task->FindRel(parentAlias)))
            joinTable(tableOf(*o));
    };
    for (int i = 0; i < columns.size(); ++i) {
        const UniverseFilterUnit2::TFltField& r = columns[i];
        const QString expr = QStringLiteral(" T") + aliasText(r.Alias) + QLatin1Char('.') +
                             (r.id_Prop.isNull() ? r.NameField.toString() : r.FieldName);
        if (i > 0) {
            appendListed(columnLines, expr);
            appendListed(groupLines, expr);
            // Column 0 is not selected, so i is also the column's position in the SELECT list,
            // which ORDER BY accepts as a number. Three columns in all give the lines "1, " and
            // "2".
            appendListed(orderLines, QString::number(i));
        }
        // Ancestors are joined first because the table's own ON clause refers to its parent's
        // alias.
        if (!joined.contains(r.Alias)) {
            joinAncestors(r.ParentAlias);
            joinTable(r);
        }
    }
    for (int j = 0; j < aggregates.size(); ++j) {
        const UniverseFilterUnit2::TAggList& a = aggregates[j];
        // Aggregates are added after the group columns, so they do not shift the positions used in
        // ORDER BY.
        appendListed(columnLines,
                     QLatin1Char('F') + QString::number(j) + QLatin1Char('=') + AggregateSqlText(a));
        if (task && !joined.contains(a.Alias))
            for (const TObjData* o : chainOf(*task, task->FindRel(Value(qint64(a.Alias)))))
                joinTable(tableOf(*o));
    }
    return true;
}

// Combines the task's conditions with those of the general task and the drill-down records, and
// throws when the task has none of its own. Comparing general with the task itself keeps the same
// conditions from being written twice. Tables are listed once per alias, so an alias has to mean
// the same relation in both tasks.
TaskQuery TaskQueryText(const TTaskMasterClass& task, const TTaskMasterClass* general,
                        const QVector<UniverseFilterUnit2::TFltField>& drillDown) {
    if (task.FilterCount() == 0)
        throw Error(filtertext::NoConditions);
    const bool withGeneral = general && general != &task;
    TableListing tables;
    // The root is listed even if no condition leads to it, because it supplies FROM and the
    // selected key.
    if (const TObjData* root = task.FindRoot())
        tables.add(tableOf(*root));
    if (withGeneral)
        for (const TFilterData* f : general->Filters)
            tables.addTarget(*general, f->Target);
    for (const TFilterData* f : task.Filters)
        tables.addTarget(task, f->Target);
    for (const UniverseFilterUnit2::TFltField& d : drillDown) {
        // A drill-down record carries its own table data, so only its ancestors are looked up, and
        // they have to be listed before it.
        tables.addChain(task, task.FindRel(d.ParentAlias));
        tables.add(d);
    }

    QVector<UniverseFilterUnit2::TFltField> conditions;
    for (const TFilterData* f : task.Filters)
        if (f->Target)
            conditions.append(conditionRecord(*f));
    if (withGeneral)
        for (const TFilterData* f : general->Filters)
            if (f->Target)
                conditions.append(conditionRecord(*f));
    conditions.append(drillDown);

    QStringList lines;
    BuildSelectFrom(tables.tables, lines);
    QStringList where;
    QStringList ext;
    BuildWhere(conditions, where, ext);
    lines.append(QStringLiteral("WHERE"));
    lines.append(where);
    TaskQuery q;
    for (const QString& line : lines)
        q.sql += line + CrLf;
    // ext is set only when there is a line to send; otherwise it keeps its default.
    const QString extText = ext.join(CrLf).trimmed();
    if (!extText.isEmpty())
        q.ext = extText;
    return q;
}

// With id_Prop the column is the property, and its owner supplies the table. Without it, ID_Rel
// picks an object, which is shown by its NameField. When the lookup fails, the record comes back
// without table data and no error is raised.
UniverseFilterUnit2::TFltField GroupColumnRecord(const TTaskMasterClass& task, const Value& id_Prop,
                                                 const Value& ID_Rel) {
    UniverseFilterUnit2::TFltField r;
    const TObjData* relation = nullptr;
    if (!id_Prop.isNull()) {
        if (const TPropData* p =
                task.FindProp(static_cast<int>(id_Prop.toInt()), static_cast<int>(ID_Rel.toInt()))) {
            relation = p->Owner;
            r.FieldName = p->FieldName;
            r.id_Prop = id_Prop;
            r.TypeCode = p->DataType;
        }
    } else {
        relation = task.FindRel(ID_Rel);
        r.TypeCode = fieldtype::Object;
    }
    if (!relation)
        return r;
    // The assignment goes through the base type, so it fills the table part only and leaves
    // FieldName, id_Prop and TypeCode as set above.
    static_cast<UniverseFilterUnit2::TTableList&>(r) = tableOf(*relation);
    r.NameField = relation->NameField;
    return r;
}

// The code is narrowed to a byte, so -1 becomes 255, which AggregateSqlText writes as a bare
// column. An unknown property leaves FieldName empty.
UniverseFilterUnit2::TAggList AggregateRecord(const TTaskMasterClass& task, const Value& id_Prop,
                                              const Value& ID_Rel, int aggCode) {
    UniverseFilterUnit2::TAggList a;
    a.Alias = static_cast<int>(ID_Rel.toInt());
    a.AggCode = static_cast<quint8>(aggCode);
    if (const TPropData* p = task.FindProp(static_cast<int>(id_Prop.toInt()), a.Alias))
        a.FieldName = p->FieldName;
    return a;
}

// The root goes in as column 0, so it is joined but not selected. The inner JOIN keeps only rows
// whose ID_Oper and is_Mirr occur in #Tmp2, a temporary table that must exist in the session
// running the query. A #Tmp2 row with a NULL id_OperWare matches whatever id_OperWare the root's
// row has.
QString BuildTreeQuery(const TTaskMasterClass& general, const QVector<UniverseFilterUnit2::TFltField>& groups,
                       const QVector<UniverseFilterUnit2::TAggList>& aggregates) {
    QVector<UniverseFilterUnit2::TFltField> columns;
    UniverseFilterUnit2::TFltField rootRecord;
    const TObjData* root = general.FindRoot();
    if (root) {
        static_cast<UniverseFilterUnit2::TTableList&>(rootRecord) = tableOf(*root);
        // The parent is cleared so that BuildGroupJoins takes this table as the start of FROM and
        // not as a LEFT JOIN.
        rootRecord.ParentAlias = Value();
        rootRecord.id_Prop = root->GetObjID();
        rootRecord.NameField = root->NameField;
    }
    columns.append(rootRecord);
    columns.append(groups);
    QStringList columnLines, groupLines, fromLines, orderLines;
    BuildGroupJoins(columns, aggregates, columnLines, groupLines, fromLines, orderLines, &general);
    const QString r = aliasText(rootRecord.Alias);
    QStringList lines;
    lines << QStringLiteral("SELECT") << columnLines << QStringLiteral("FROM") << fromLines
          << QStringLiteral("JOIN #Tmp2 T ON T") + r + QStringLiteral(".ID_Oper = T.ID_Oper AND T") + r +
                 QStringLiteral(".is_Mirr = T.is_Mirr AND (T.id_OperWare IS NULL OR T") + r +
                 QStringLiteral(".id_OperWare = T.id_OperWare)");
    // Without groups both line lists are empty and the keywords would stand alone; the aggregates
    // then run over the joined rows as a whole.
    if (!groups.isEmpty())
        lines << QStringLiteral("GROUP BY") << groupLines << QStringLiteral("ORDER BY") << orderLines;
    QString text;
    for (const QString& line : lines)
        text += line + CrLf;
    return text;
}
