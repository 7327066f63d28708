#include "server/main/service/packets/PacketLayout.h"

#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/PacketValue.h"
#include "server/main/service/packets/PacketWriter.h"

namespace ravel::server {

namespace {

int declaredIndex(const QVector<SqlField>& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool names(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

void PacketLayout::check(const PacketSpec& spec) {
    QStringList named =
        spec.keyFields + spec.writable + spec.insertOnly + spec.derived + spec.captions.keys();
    if (!spec.stampField.isEmpty())
        named << spec.stampField;
    for (auto it = spec.columns.constBegin(); it != spec.columns.constEnd(); ++it)
        named << it.key();
    for (const QString& name : named)
        if (declaredIndex(spec.fields, name) < 0)
            qFatal("%s: packet field \"%s\" is not declared", qPrintable(spec.table), qPrintable(name));
    if (spec.keyFields.isEmpty())
        qFatal("%s: packet provider without a key", qPrintable(spec.table));
    // Clients send updates of a marked provider without the rest of the row: only the stamp is the parent.
    for (const SqlField& f : spec.fields)
        if ((f.flags & FieldParent) != 0 && f.name.compare(spec.stampField, Qt::CaseInsensitive) != 0)
            qFatal("%s: \"%s\" is marked as the parent but is not the stamp", qPrintable(spec.table),
                   qPrintable(f.name));
}

PacketLayout::PacketLayout(const PacketSpec& spec, const QVector<FieldDef>& sent)
    : m_byPosition(sent.size(), -1), m_table(spec.table), m_width(sent.size()) {
    m_columns.reserve(spec.fields.size());
    for (const SqlField& f : spec.fields) {
        PacketColumn c;
        c.field = f;
        c.column = spec.columns.value(f.name, f.name);
        c.m4 = PacketValue::isMoneyColumn(c.column);
        c.key = names(spec.keyFields, f.name);
        c.stamp = !spec.stampField.isEmpty() && f.name.compare(spec.stampField, Qt::CaseInsensitive) == 0;
        c.onUpdate = names(spec.writable, f.name) && !c.key && !c.stamp;
        c.onInsert = c.stamp || names(spec.writable, f.name) || names(spec.insertOnly, f.name);
        c.derived = names(spec.derived, f.name);
        c.caption = spec.captions.value(f.name, f.name);
        // Names equal without regard to case are as long: the others are not compared.
        for (int i = 0; i < sent.size(); ++i)
            if (sent[i].name.size() == f.name.size() &&
                sent[i].name.compare(f.name, Qt::CaseInsensitive) == 0) {
                c.at = i;
                break;
            }
        if (c.at >= 0) {
            m_sent.append(int(m_columns.size()));
            m_byPosition[c.at] = int(m_columns.size());
        }
        // A column the table keeps has its place in the stored row.
        m_slots.append(c.key || c.stamp || c.onInsert || c.onUpdate ? m_storedCount++ : -1);
        m_columns.append(c);
    }
    for (const QString& k : spec.keyFields) {
        const int i = find(k);
        if (m_columns[i].at < 0)
            throw ServerFault(QStringLiteral("В пакете нет ключа \"%1\"").arg(k));
        m_keys.append(i);
    }
    m_serverKey = m_keys.size() == 1 && !m_columns[m_keys.first()].onInsert;
    if (!spec.stampField.isEmpty()) {
        m_stamp = find(spec.stampField);
        if (m_columns[m_stamp].at < 0)
            throw ServerFault(QStringLiteral("В пакете нет поля \"%1\"").arg(spec.stampField));
    }
}

const QString& PacketLayout::storedRowSql() const {
    if (m_storedRowSql.isEmpty()) {
        QStringList names;
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_slots[i] >= 0)
                names << QLatin1Char('"') + m_columns[i].column + QLatin1Char('"');
        m_storedRowSql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ?")
                             .arg(names.join(QLatin1Char(',')), m_table, m_columns[m_keys.first()].column);
    }
    return m_storedRowSql;
}

int PacketLayout::find(const QString& field) const {
    // A hook asks by literals, row after row: a name asked again from the same storage is checked by its
    // text alone, and a literal's (text without storage of its own, so no capacity: the program's
    // constant) not even by that.
    Hit& hit = m_hits[(reinterpret_cast<quintptr>(field.constData()) >> 4) % m_hits.size()];
    if (hit.text == field.constData() && hit.size == field.size() && hit.column < m_columns.size() &&
        (hit.literal || m_columns[hit.column].field.name == field))
        return hit.column;
    // Hooks name fields as declared: an exact match first, a caseless scan only when that misses.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.name.size() == field.size() && m_columns[i].field.name == field) {
            hit = {field.constData(), field.size(), i, field.capacity() == 0};
            return i;
        }
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace ravel::server
