/*
 * Takes a snapshot of a grid's visible rows into cdsData2 and computes grouped sums over it.
 * copyFrom has to run first: it rebuilds the table and m_columns, fills the rows and lets format
 * cut the times and set the display shapes. groupBy then relies on those shapes, since it groups
 * rows by their shown text, and groupText and summaryText turn its result into captions using
 * m_columns. After the copy nothing reads the source again, so later changes in the grid do not
 * reach the analysis.
 */
#include "archive/model/ArcAnalizModel.h"

#include "archive/model/ArcTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/ShownSum.h"

#include <QMap>
#include <functional>
#include <numeric>

using namespace ravel;

namespace {

// Only these fields appear in a group's summary. Other float columns are summed by addSums as
// well, but summaryText leaves them out because they have no label.
const QPair<const char*, const char*> Labels[] = {
    {"WorkSum", "Сумма для расчета"},
    {"OperRateDeltaCrn", "Курс. разн"},
    {"OperTotalDeltaCrn", "Прибыль"},
    {"AmountOper", "Кол-во"},
    {"SummOper", "Сумма"},
    {"SummSys", "Зачтено"},
    {"OperSumCalced", "Эквивалент"},
    {"PriceInv", "Себест."},
};

const QString AnalysisVisaField = QStringLiteral("OperState");
constexpr int AnalysisVisaTextSize = 20;

// Cuts a date-time down to its whole minute and returns other kinds, Null included, unchanged.
Value toMinute(const Value& v) {
    if (v.kind() != Value::Kind::DateTime)
        return v;
    const qint64 ms = v.asDateTime().ms;
    // The double remainder keeps the cut downwards for moments before the epoch too. For ms =
    // -1000 the remainder is -1000, then 59000, and the result is -60000; a plain % would give 0,
    // a later minute.
    return Value(DateTime{ms - ((ms % 60000) + 60000) % 60000});
}

} // namespace

// The visa wins over the error mark: a visaed operation with state -1 still reads as visaed.
QString ArcAnalizModel::visaText(bool visaed, qint64 state) {
    if (visaed)
        return TxtVisaYes;
    return state == -1 ? TxtVisaMarked : TxtVisaNo;
}

QString ArcAnalizModel::summaryLabel(const QString& field) {
    for (const auto& [name, label] : Labels)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(label);
    return {};
}

void ArcAnalizModel::copyFrom(const ClientDataSet& source, const QVector<SourceColumn>& columns,
                              const Progress& progress) {
    // Wraps the optional callback so that the passes, format included, can report without testing
    // it.
    const auto told = [&progress](const QString& text, int position, int count) {
        if (progress)
            progress(text, position, count);
    };
    // Fields and columns of an earlier copy are dropped first, so the model can be filled again
    // from another grid.
    cdsData2.close();
    cdsData2.clearFields();
    m_columns.clear();
    QStringList names;
    if (source.findField(QStringLiteral("id_Oper")))
        names << QStringLiteral("id_Oper");
    // These three fields exist in the copy whether or not the source or its visible columns have
    // them; where the source lacks one, its values stay unset.
    cdsData2.addField(QStringLiteral("id_Oper"), FieldType::Integer);
    names << QStringLiteral("is_Mirr") << QStringLiteral("OperVid");
    cdsData2.addField(QStringLiteral("is_Mirr"), FieldType::Integer);
    cdsData2.addField(QStringLiteral("OperVid"), FieldType::Integer);
    for (int i = 0; i < columns.size(); ++i) {
        told(PrgCopyStructure, i, static_cast<int>(columns.size()));
        const SourceColumn& c = columns[i];
        const Field* f = source.findField(c.field);
        if (!f)
            continue;
        Column col;
        // The title is split at its first bar: "A|B|C" gives band "A" and caption "B|C", and a
        // title without a bar has an empty band.
        const int bar = c.title.indexOf(QLatin1Char('|'));
        col.band = bar < 0 ? QString() : c.title.left(bar);
        col.caption = bar < 0 ? c.title : c.title.mid(bar + 1);
        col.field = f->fieldName();
        col.isFloat = isFloating(f->dataType());
        col.isDateTime = f->dataType() == FieldType::DateTime;
        // Recorded before the tests below, so a column whose field is already in the copy, such as
        // a visible "OperVid", still keeps its caption and band.
        m_columns.append(col);
        if (names.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        names << f->fieldName();
        if (f->fieldName() == AnalysisVisaField) {
            // The source's state is a number, but the copy holds words, so the field needs a text
            // type here and the conversion in the row loop.
            cdsData2.addField(f->fieldName(), FieldType::String, AnalysisVisaTextSize);
            continue;
        }
        // An AutoInc field becomes a plain integer, so the copy can hold the source's numbers as
        // ordinary data.
        const FieldType type = f->dataType() == FieldType::AutoInc ? FieldType::Integer : f->dataType();
        if (type == FieldType::Bytes)
            continue;
        cdsData2.addField(f->fieldName(), type, f->size());
    }
    cdsData2.createDataSet();
    // Field positions are looked up once here instead of for each cell. A position of -1 marks a
    // copy field that the source does not have.
    QVector<QPair<int, int>> map; // source field, copy field
    const int visaTo = cdsData2.fieldIndex(AnalysisVisaField);
    const int visaed = source.fieldIndex(QStringLiteral("HasViza"));
    for (int i = 0; i < cdsData2.fieldCount(); ++i)
        map.append({source.fieldIndex(cdsData2.field(i)->fieldName()), i});
    const int rows = source.visibleRowCount();
    for (int row = 0; row < rows; ++row) {
        told(PrgCopyData, row, rows);
        cdsData2.append();
        for (const auto& [from, to] : map) {
            if (from < 0)
                continue;
            if (to == visaTo) {
                // Without a "HasViza" field no row counts as visaed, and the state alone chooses
                // between the marked and the unvisaed text.
                const bool v = visaed >= 0 && source.valueAt(row, visaed).toBool();
                cdsData2.field(to)->setValue(Value(visaText(v, source.valueAt(row, from).toInt())));
                continue;
            }
            Value v = source.valueAt(row, from);
            // The fixed fields are integers even where the source keeps a Boolean, so true is
            // stored as 1 and false as 0.
            if (v.kind() == Value::Kind::Boolean && cdsData2.field(to)->dataType() == FieldType::Integer)
                v = Value(qint64(v.asBool() ? 1 : 0));
            cdsData2.field(to)->setValue(v);
        }
        cdsData2.post();
    }
    // Formatting edits rows, so it comes before the change log is merged; that way the cut times
    // become part of the base data and not pending changes. The passes leave the cursor past the
    // rows, hence the return to the first one.
    format(told);
    cdsData2.mergeChangeLog();
    cdsData2.first();
}

void ArcAnalizModel::format(const Progress& progress) {
    // A group of one minute is one group: the seconds a row was written at are not shown.
    QVector<Field*> moments;
    for (int i = 0; i < cdsData2.fieldCount(); ++i) {
        Field* f = cdsData2.field(i);
        // Only date-times shown with a time of day are cut to minutes. The others get a date shape
        // and keep their stored time, which does not split groups because grouping goes by shown
        // text.
        if (f->dataType() == FieldType::DateTime && ArcShowsTimeOfDay(f->fieldName())) {
            f->setDisplayFormat(DisplayFormat::DateTimeShape);
            moments.append(f);
        } else if (f->dataType() == FieldType::DateTime) {
            f->setDisplayFormat(DisplayFormat::DateShape);
        } else if (isFloating(f->dataType())) {
            f->setDisplayFormat(DisplayFormat::MoneyShape);
        }
    }
    const int rows = cdsData2.recordCount();
    cdsData2.first();
    for (int row = 0; row < rows && !moments.isEmpty(); ++row, cdsData2.next()) {
        progress(PrgFormatData, row, rows);
        // A row is put into edit mode at its first value that really changes and posted once,
        // however many moments it has. Rows whose moments are Null or already whole minutes are
        // not touched.
        bool editing = false;
        for (Field* f : moments) {
            const Value v = f->value();
            const Value minute = toMinute(v);
            if (v.isNull() || minute == v)
                continue;
            if (!editing)
                cdsData2.edit();
            editing = true;
            f->setValue(minute);
        }
        if (editing)
            cdsData2.post();
    }
}

void ArcAnalizModel::addSums(QHash<QString, double>& sums, int row) const {
    for (const Column& c : m_columns)
        if (c.isFloat)
            // Each figure as its cell shows it, so that a group's sum is the sum of its lines as shown.
            sums[c.field] += static_cast<double>(ShownSum::shownUnits(
                                 cdsData2.valueAt(row, cdsData2.fieldIndex(c.field)).toDouble(), 2)) /
                             100.0;
}

QVector<ArcAnalizModel::Group> ArcAnalizModel::groupBy(const QStringList& fields) const {
    // Groups of a level in the order of their values; each row once per level.
    std::function<QVector<Group>(const QVector<int>&, int)> level = [&](const QVector<int>& rows, int depth) {
        QVector<Group> out;
        if (depth >= fields.size())
            return out;
        const int fi = cdsData2.fieldIndex(fields[depth]);
        // Maps a shown text to its group's position in out. Groups are appended when their text
        // first occurs, and two values shown alike share a group that keeps the first one's value.
        QMap<QString, int> byText;
        for (int row : rows) {
            // A field the copy lacks gives each row an empty text, so that level has a single
            // group.
            const QString text = fi < 0 ? QString() : cdsData2.displayTextAt(row, fi);
            auto it = byText.find(text);
            if (it == byText.end()) {
                Group g;
                g.field = fields[depth];
                g.value = fi < 0 ? Value() : cdsData2.valueAt(row, fi);
                g.text = text;
                it = byText.insert(text, static_cast<int>(out.size()));
                out.append(g);
            }
            Group& g = out[*it];
            g.rows.append(row);
            addSums(g.sums, row);
        }
        for (Group& g : out) {
            // The next level is built from this group's rows before they are cleared, so the rows
            // end up in the leaves only. With two fields, a first-level group keeps its sums and
            // children but no rows.
            g.children = level(g.rows, depth + 1);
            if (!g.children.isEmpty())
                g.rows.clear();
        }
        return out;
    };
    QVector<int> all(cdsData2.visibleRowCount());
    std::iota(all.begin(), all.end(), 0);
    // Without fields level() would return nothing, so the single group of all rows is made here,
    // with an empty field name and text.
    if (fields.isEmpty()) {
        Group g;
        g.rows = all;
        for (int row : all)
            addSums(g.sums, row);
        return {g};
    }
    return level(all, 0);
}

double ArcAnalizModel::total(const QString& field) const {
    const int fi = cdsData2.fieldIndex(field);
    double sum = 0;
    // Adds the stored values, not the shown ones that addSums uses, so it may differ from the
    // groups' sums by fractions of a hundredth per row. An unknown field gives 0.
    for (int row = 0; fi >= 0 && row < cdsData2.visibleRowCount(); ++row)
        sum += cdsData2.valueAt(row, fi).toDouble();
    return sum;
}

QString ArcAnalizModel::groupText(const Group& group) const {
    // The field's name serves as the caption when no column of the copy has that field.
    QString caption = group.field;
    for (const Column& c : m_columns)
        if (c.field.compare(group.field, Qt::CaseInsensitive) == 0) {
            caption = c.caption;
            break;
        }
    return caption + QStringLiteral(": ") + group.text + QLatin1Char(' ') + summaryText(group.sums);
}

QString ArcAnalizModel::summaryText(const QHash<QString, double>& sums) const {
    QStringList parts;
    QStringList seen;
    for (const Column& c : m_columns) {
        const QString label = summaryLabel(c.field);
        // A field shown in two columns is printed once. When no column has a label, the result is
        // "[]".
        if (!c.isFloat || label.isEmpty() || seen.contains(c.field))
            continue;
        seen << c.field;
        parts << label + QLatin1Char('=') +
                     DisplayFormat::formatFloat(sums.value(c.field), DisplayFormat::MoneyShape);
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
