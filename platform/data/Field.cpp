/*
 * Gives a dataset column typed access to its value and converts that value to and from text. A
 * Field holds settings but no data: reads and writes go to the owning dataset by m_index, which
 * this code reads but does not set. Typed text passes through setAsString, which parses it by the
 * field's type before setValue, while text for the screen goes through formatText to
 * DisplayFormat.
 */
#include "platform/data/Field.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"

namespace ravel {

Field::Field(ClientDataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_size(size), m_kind(kind) {}

bool Field::isNumeric() const {
    return ravel::isNumeric(m_type);
}

int Field::displayWidth() const {
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        // A String field without a positive size gets a width of 20.
        return m_size > 0 ? m_size : 20;
    case FieldType::Boolean:
        return 5;
    case FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

Qt::Alignment Field::alignment() const {
    // No flags at all means not set, so assigning an empty alignment brings back the default by
    // type.
    if (m_alignment != Qt::Alignment())
        return m_alignment;
    return isNumeric() ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
}

FieldDef Field::def() const {
    FieldDef d;
    d.name = m_name;
    d.type = m_type;
    d.size = m_size;
    if (m_readOnly)
        d.flags |= FieldReadOnly;
    if (m_required)
        d.flags |= FieldRequired;
    if (m_key)
        d.flags |= FieldKey;
    if (m_parent)
        d.flags |= FieldParent;
    // The flag is the inverse of the property: it is set for a hidden field.
    if (!m_visible)
        d.flags |= FieldHidden;
    return d;
}

Value Field::value() const {
    return m_dataSet->activeValue(m_index);
}

void Field::setValue(const Value& v) {
    m_dataSet->setActiveValue(m_index, v);
}

Value Field::oldValue() const {
    return m_dataSet->activeOldValue(m_index);
}

QString Field::asString() const {
    const Value v = value();
    // Unlike displayText, this applies no format and keeps a decimal point; 15 digits drop binary
    // noise, so 0.1 + 0.2 reads "0.3".
    if (v.kind() == Value::Kind::Float)
        return QString::number(v.asFloat(), 'g', 15);
    return v.toString();
}

void Field::setAsString(const QString& s) {
    // Text is stored as typed, outer blanks included; the other types work on the trimmed text.
    if (m_type == FieldType::String) {
        setValue(Value(s));
        return;
    }
    const QString t = s.trimmed();
    if (t.isEmpty()) {
        setValue(Value());
        return;
    }
    bool ok = true;
    Value v;
    // Numbers are read as the user types them, the same under every locale.
    const NumberParser numbers;
    // Starts as Number so that types which do not use the parser pass the check below; those
    // report failure through ok.
    NumberParser::Status read = NumberParser::Status::Number;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 i = 0;
        read = numbers.readInteger(t, &i);
        v = Value(i);
        break;
    }
    case FieldType::Float: {
        double d = 0;
        read = numbers.readDouble(t, &d);
        v = Value(d);
        break;
    }
    case FieldType::Currency: {
        Currency c;
        read = numbers.readCurrency(t, &c);
        v = Value(c);
        break;
    }
    case FieldType::DateTime: {
        v = Value(t).toDateTime();
        // A zero ms counts as text that could not be read, unless the text begins with 01.01.1970,
        // the date that zero stands for.
        ok = v.toDateTime().ms != 0 || t.startsWith(QLatin1String("01.01.1970"));
        break;
    }
    case FieldType::Boolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("да"))
            v = Value(true);
        else if (l == QLatin1String("false") || l == QLatin1String("0") || l == QLatin1String("нет"))
            v = Value(false);
        else
            ok = false;
        break;
    }
    case FieldType::Bytes:
        v = Value(t.toUtf8());
        break;
    case FieldType::String:
        break;
    }
    // Both checks come before setValue, so refused text leaves the field's value as it was.
    if (read == NumberParser::Status::OutOfRange)
        throw DataSetError(
            QStringLiteral("Значение '%1' поля '%2' вне допустимого диапазона").arg(t, m_name));
    if (!ok || read != NumberParser::Status::Number)
        throw DataSetError(QStringLiteral("Значение «%1» не подходит для поля «%2»").arg(s, m_name));
    setValue(v);
}

// Without an edit format the editor starts from the display format.
QString Field::editText() const {
    return formatText(value(), m_editFormat.isEmpty() ? m_displayFormat : m_editFormat);
}

QString Field::formatText(const Value& v, const QString& format) const {
    return DisplayFormat::formatValue(v, format);
}

} // namespace ravel
