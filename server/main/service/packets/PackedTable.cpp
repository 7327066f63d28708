/*
 * Converts between row tables and dataset files held in memory. read goes from the outside in,
 * from the kind of the argument through the file, its field list and the row count to each value,
 * and refuse ends it by throwing at the first mismatch. write builds the same content from rows
 * the caller supplies and does not check them against the layout.
 */
#include "server/main/service/packets/PackedTable.h"

#include "platform/data/DataSetFile.h"
#include "server/main/service/ServerFault.h"

namespace ravel::server {

namespace {

[[noreturn]] void refuse(const QString& what, const QString& fault) {
    throw ServerFault(QStringLiteral("Таблица «%1» не принята: %2").arg(what, fault));
}

} // namespace

RowTable PackedTable::read(const Value& packed, const QVector<FieldDef>& layout, const QString& what,
                           int maxRows) {
    if (packed.kind() != Value::Kind::Bytes)
        refuse(what, QStringLiteral("ожидались байты таблицы"));
    DataSetFile::Content c;
    try {
        c = DataSetFile::read(packed.asBytes());
    } catch (const Error& e) {
        refuse(what, e.message());
    }
    if (c.fields.size() != layout.size())
        refuse(what, QStringLiteral("%1 полей вместо %2").arg(c.fields.size()).arg(layout.size()));
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const FieldDef& f = c.fields[i];
        // The agreed size is an upper limit: with 50 agreed, a field declared as 40 passes, while
        // 60 or 0 is refused. An agreed size of 0 leaves the declared one unchecked.
        if (f.name != layout[i].name || f.type != layout[i].type ||
            (layout[i].size > 0 && (f.size <= 0 || f.size > layout[i].size)))
            refuse(what, QStringLiteral("поле %1 («%2») не того вида").arg(i + 1).arg(f.name));
    }
    // Counted by order, since only the rows it lists are copied below, and before memory is
    // reserved for them.
    if (c.order.size() > maxRows)
        refuse(what, QStringLiteral("больше %1 строк").arg(maxRows));
    RowTable rows;
    rows.reserve(c.order.size());
    for (quint32 at : c.order) {
        Row row = c.rows.row(at);
        // A row shorter than the layout is filled up, so the index below is valid for each column.
        row.resize(layout.size());
        for (qsizetype i = 0; i < layout.size(); ++i) {
            const Value& v = row[i];
            if (v.isNull())
                continue;
            if (v.kind() != valueKindOf(layout[i].type))
                refuse(what, QStringLiteral("значение поля %1 не того типа").arg(layout[i].name));
            if (layout[i].size > 0 && v.asString().size() > layout[i].size)
                refuse(what, QStringLiteral("текст поля %1 длиннее %2 символов")
                                 .arg(layout[i].name)
                                 .arg(layout[i].size));
        }
        rows.append(row);
    }
    return rows;
}

QByteArray PackedTable::write(const QVector<FieldDef>& layout, const RowTable& rows) {
    DataSetFile::Content c;
    c.fields = layout;
    c.rows = rows;
    // One status and one original for each row keep these lists as long as rows; order then lists
    // 0, 1, 2 and so on, the sequence given.
    c.status = QVector<quint8>(rows.size(), 0);
    c.originals = QVector<Row>(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        c.order.push_back(static_cast<quint32>(i));
    return DataSetFile::write(c);
}

} // namespace ravel::server
