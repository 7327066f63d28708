/*
 * Draws and edits the cells of a wizard's line grid, and sets such a grid up in one call.
 * setUpGrid formats the fields, binds dataset and columns, then installs the delegate. When a cell
 * is edited, createEditor leaves notes on the editor widget that eventFilter reads back on each
 * key press, since the filter receives the widget but no model index.
 */
#include "operations/wizards/WizLineDelegate.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/grid/DataGrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>

namespace {

// Names of the dynamic properties that carry the column kind and the row from createEditor to
// eventFilter.
const char* const DecimalProperty = "wizDecimal";
const char* const RowProperty = "wizRow";

} // namespace

WizLineDelegate::WizLineDelegate(ravel::DataGrid* grid, QString zeroField, QStringList decimalFields)
    : QStyledItemDelegate(grid), m_grid(grid), m_zeroField(std::move(zeroField)),
      m_decimalFields(std::move(decimalFields)) {
    // A view does not take ownership of its delegate; the grid does, as the QObject parent passed
    // above.
    grid->view()->setItemDelegate(this);
}

QString WizLineDelegate::fieldOf(const QModelIndex& index) const {
    // A column index past the grid's column list gives an empty name, which matches no field.
    return index.column() < m_grid->columnCount() ? m_grid->column(index.column()).fieldName : QString();
}

void WizLineDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class fills option->text from the model, so the number must be written after it or
    // it would be overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    // The line's place in the list, whatever the dataset holds in the field.
    if (fieldOf(index) == u"Numb")
        option->text = QString::number(index.row() + 1);
}

QString WizLineDelegate::cellText(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
}

void WizLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The normal cell is painted first so that the frame lies on top of its background.
    QStyledItemDelegate::paint(painter, option, index);
    if (m_zeroField.isEmpty() || fieldOf(index) != m_zeroField)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    double value = 0;
    const bool number = ravel::NumberParser().readDouble(text, &value) == ravel::NumberParser::Status::Number;
    // Empty text and any spelling of zero get the frame; text that does not parse as a number does
    // not.
    if (text.isEmpty() || (number && value == 0)) {
        painter->save();
        painter->setPen(Qt::red);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so a 56-pixel cell is
        // framed with width 55 to stay inside it.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QWidget* WizLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) {
        editor->setProperty(DecimalProperty, m_decimalFields.contains(fieldOf(index)));
        editor->setProperty(RowProperty, index.row());
    }
    return editor;
}

bool WizLineDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!edit || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (edit->property(DecimalProperty).toBool() &&
        (key->text() == QLatin1String(".") || key->text() == QLatin1String(","))) {
        // Both keys insert the one mark the display format uses, replacing any selected text, and
        // the key press is consumed so the typed character is not added as well.
        edit->insert(ravel::DisplayFormat::DecimalMark);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QStyledItemDelegate::eventFilter(object, event);
    // The value goes to the line and the line is posted (the grid posts what it is given).
    const int row = edit->property(RowProperty).toInt();
    // Remembered before the commit, because posting and closing the editor may move the grid's
    // current cell.
    const int column = m_grid->currentColumn();
    // The commit has to precede the close, as closing ends the editor that holds the value.
    Q_EMIT commitData(edit);
    Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
    // From row 0 of 3 the cursor goes to row 1; from row 2, the last, it stays.
    if (row + 1 < m_grid->view()->model()->rowCount()) {
        m_grid->setCurrentRow(row + 1);
        m_grid->setCurrentColumn(column);
    }
    return true;
}

void WizLineDelegate::setUpGrid(ravel::DataGrid* grid, ravel::ClientDataSet& lines,
                                std::initializer_list<const char*> moneyFields,
                                std::initializer_list<const char*> unitFields,
                                std::initializer_list<Column> columns, const QString& zeroField) {
    using namespace ravel;
    for (const char* f : moneyFields)
        if (Field* field = lines.findField(QString::fromLatin1(f)))
            field->setDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char* f : unitFields)
        if (Field* field = lines.findField(QString::fromLatin1(f)))
            field->setDisplayFormat(DisplayFormat::UnitShape);
    QVector<DataGridColumn> gridColumns;
    for (const Column& c : columns) {
        DataGridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.title = QString::fromUtf8(c.title);
        column.readOnly = c.readOnly;
        column.width = c.width;
        if (c.sum)
            column.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
        gridColumns.append(column);
    }
    grid->setDataSet(&lines);
    grid->setColumns(gridColumns);
    // Not kept in a variable because the grid owns it. The zero field joins the fixed names whose
    // editors accept either decimal key.
    new WizLineDelegate(
        grid, zeroField,
        {QStringLiteral("AmountOper"), QStringLiteral("PriceOper"), zeroField, QStringLiteral("SummSys")});
}

#include "moc_WizLineDelegate.cpp"
