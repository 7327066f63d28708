#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <Qt>
#include <functional>

namespace ravel {

class ClientDataSet;

enum class FieldKind {
    Data,         // read from the provider or the file, sent back in the change packet
    Calculated,   // computed by onCalcFields, never stored or sent
    InternalCalc, // computed by onCalcFields, kept with the row and saved to files
};

/// One column of a ClientDataSet. Owned by the dataset; pointers stay valid until the field list is rebuilt
/// (clearFields, or open/setData/loadFromFile on a dataset without declared fields), which emits dataReset.
/// Values read and write the dataset's active record: the edit buffer while editing, the current row
/// otherwise.
class Field {
public:
    Field(ClientDataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind);

    ClientDataSet* dataSet() const { return m_dataSet; }
    const QString& fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind != FieldKind::Data; }
    /// Position in the dataset's field list.
    int index() const { return m_index; }
    bool isNumeric() const;

    /// Caption for grids and messages; the field name until set.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool required() const { return m_required; }
    void setRequired(bool v) { m_required = v; }
    bool isKey() const { return m_key; }
    void setKey(bool v) { m_key = v; }
    /// Number formats ("0.00", "#,##0.00", "### ### ##0.00") or date formats ("dd.mm.yyyy hh:nn").
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& f) { m_displayFormat = f; }
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& f) { m_editFormat = f; }
    /// Width in characters; derived from type and size until set.
    int displayWidth() const;
    void setDisplayWidth(int w) { m_displayWidth = w; }
    /// Right for numbers, left otherwise, until set.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a) { m_alignment = a; }

    /// Definition as sent in a change packet or saved to a file.
    FieldDef def() const;

    Value value() const;
    /// Coerces to the field's type; throws DataSetError outside edit/insert, on a read-only field or on
    /// a text that does not read as the field's type.
    void setValue(const Value& v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(Value()); }
    /// The value as the change log holds it from before the edits (the current value of an unchanged row,
    /// Null for an inserted one).
    Value oldValue() const;
    Value newValue() const { return value(); }

    QString asString() const;
    qint64 asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    Currency asCurrency() const { return value().toCurrency(); }
    DateTime asDateTime() const { return value().toDateTime(); }
    bool asBoolean() const { return value().toBool(); }
    QVariant asVariant() const { return value().toVariant(); }
    /// Empty text gives Null for every type but String.
    void setAsString(const QString& s);
    void setAsInteger(qint64 v) { setValue(Value(v)); }
    void setAsFloat(double v) { setValue(Value(v)); }
    void setAsCurrency(Currency v) { setValue(Value(v)); }
    void setAsDateTime(DateTime v) { setValue(Value(v)); }
    void setAsBoolean(bool v) { setValue(Value(v)); }

    /// The value as a grid shows it: the display format applied, "" for Null.
    QString displayText() const { return formatText(value(), m_displayFormat); }
    /// The value as an editor starts with it: the edit format (else the display format) applied.
    QString editText() const;
    /// Formats any value the way this field would show it.
    QString formatText(const Value& v, const QString& format) const;

    /// Called after the value of this field changed in the edit buffer.
    std::function<void(Field&)> onChange;

private:
    friend class ClientDataSet;

    ClientDataSet* m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    QString m_displayLabel;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_key = false;
    bool m_parent = false; // the provider's FieldParent
    bool m_declared = false; // created by addField, survives reopening
    QString m_displayFormat;
    QString m_editFormat;
    int m_displayWidth = 0;
    Qt::Alignment m_alignment;
};

} // namespace ravel
