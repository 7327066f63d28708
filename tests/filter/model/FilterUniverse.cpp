/*
 * Builds two in-memory tables, one of relations and one of properties, that stand in for a
 * server's replies in the filter tests. Each function fills a fresh packet, first the column list
 * and then the rows, so callers share no state. The tables meet through id_Obj: a property belongs
 * to a kind of object, and a relation says where that object hangs in the tree. Ids come from the
 * header's constants, which the expected SQL repeats as table aliases, so relation 5 is read as
 * T5.
 */
#include "tests/filter/model/FilterUniverse.h"

using namespace ravel;

namespace filtertest {

DataPacket relations() {
    DataPacket p;
    // Rows are matched to these columns by position alone, so a column added or moved here means
    // the same change in each row below.
    p.fields = {{QStringLiteral("id_Obj"), FieldType::Integer},
                {QStringLiteral("ID_Rel"), FieldType::Integer},
                {QStringLiteral("id_RelParent"), FieldType::Integer},
                {QStringLiteral("RelName"), FieldType::String},
                {QStringLiteral("isDetail"), FieldType::Boolean},
                {QStringLiteral("TableName"), FieldType::String},
                {QStringLiteral("RelField"), FieldType::String},
                {QStringLiteral("KeyField"), FieldType::String},
                {QStringLiteral("MinLen"), FieldType::Integer},
                {QStringLiteral("ExtID"), FieldType::Integer},
                {QStringLiteral("isExtParam"), FieldType::Boolean},
                {QStringLiteral("NameField"), FieldType::String}};
    const Value none;
    // The root has neither parent nor RelField; its KeyField, ID_Oper, is what a condition on the
    // operation itself compares.
    p.rows.append({OperObj, RelOper, none, QStringLiteral("Операция"), false, QStringLiteral("fv_Oper"), none,
                   QStringLiteral("ID_Oper"), 0, none, false, QStringLiteral("OperNum")});
    // RelField is the column in the parent's table and KeyField the one in its own, giving the
    // join T1.id_ContrAgent = T5.id_ContrAgent.
    p.rows.append({CAObj, RelCA, RelOper, QStringLiteral("Контрагент"), false, QStringLiteral("fv_CA"),
                   QStringLiteral("id_ContrAgent"), QStringLiteral("id_ContrAgent"), 2, 7, false,
                   QStringLiteral("Name")});
    // Its parent is RelCA and not the root, so reaching T6 takes the join of T5 first.
    p.rows.append({GroupObj, RelGroup, RelCA, QStringLiteral("Группа"), false, QStringLiteral("fv_CAGroup"),
                   QStringLiteral("id_CAGroup"), QStringLiteral("id_CAGroup"), 0, none, false,
                   QStringLiteral("Name")});
    // isDetail makes conditions on this relation EXISTS subqueries instead of joins.
    p.rows.append({LineObj, RelLine, RelOper, QStringLiteral("Строки бюджета"), true,
                   QStringLiteral("fv_BJLine"), QStringLiteral("ID_Oper"), QStringLiteral("ID_Oper"), 0, none,
                   false, none});
    // The object and table of RelCA again under another link column, id_Repr; only the alias, T9
    // against T5, keeps the two apart.
    p.rows.append({CAObj, RelRepr, RelOper, QStringLiteral("Чужой объект"), false, QStringLiteral("fv_CA"),
                   QStringLiteral("id_Repr"), QStringLiteral("id_ContrAgent"), 2, 7, false,
                   QStringLiteral("Name")});
    // isExtParam sends these conditions to the separate extra-data lines, out of the SQL text.
    p.rows.append({ExtObj, RelExt, RelOper, QStringLiteral("Доп. данные"), false,
                   QStringLiteral("fv_ExtData"), QStringLiteral("ID_Oper"), QStringLiteral("id_ExtData"), 0,
                   none, true, QStringLiteral("ParName")});
    return p;
}

// Since a property names no relation, one row serves every relation of its object: PCAName gives
// T5.Name through RelCA and T9.Name through RelRepr.
DataPacket properties() {
    DataPacket p;
    p.fields = {
        {QStringLiteral("id_Obj"), FieldType::Integer},   {QStringLiteral("id_Prop"), FieldType::Integer},
        {QStringLiteral("FieldName"), FieldType::String}, {QStringLiteral("NeedAlias"), FieldType::Boolean},
        {QStringLiteral("FieldType"), FieldType::String}, {QStringLiteral("FieldDescr"), FieldType::String}};
    auto add = [&p](int obj, int id, const char* field, bool alias, const char* type, const char* descr) {
        p.rows.append(
            {obj, id, QString::fromUtf8(field), alias, QString::fromUtf8(type), QString::fromUtf8(descr)});
    };
    add(OperObj, PDate, "OperDate", false, "DATE", "Дата");
    add(OperObj, PSumm, "Summ", false, "FLOAT", "Сумма");
    add(OperObj, PNum, "OperNum", false, "INT", "Номер");
    add(OperObj, PComment, "OpComment", false, "STR", "Комментарий");
    add(OperObj, PVisa, "HasViza", false, "BIT", "Виза");
    add(OperObj, PDig3, "dig3", true, "FLOAT", "Доп. число 3");
    // The type is written in lower case with blanks around it, unlike the plain STR of the other
    // rows.
    add(OperObj, PStr1, "Str1", true, " str ", "Доп. строка 1");
    add(CAObj, PCAName, "Name", false, "STR", "Наименование");
    add(CAObj, PCity, "City", false, "STR", "Адрес|Город");
    add(CAObj, PStreet, "Street", false, "STR", "Адрес|Улица");
    // The part before the bar differs from that of the two rows above only in the case of its
    // first letter.
    add(CAObj, PHouse, "House", false, "STR", "адрес|Дом");
    add(GroupObj, PGroupName, "Name", false, "STR", "Наименование");
    add(LineObj, PLineSumm, "Summ", false, "FLOAT", "Сумма");
    add(LineObj, PLineItem, "id_BJ_Item", false, "INT", "Статья");
    add(ExtObj, PExtText, "ValStr", false, "STR", "Текст");
    return p;
}

} // namespace filtertest
