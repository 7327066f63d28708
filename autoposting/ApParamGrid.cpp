/*
 * Builds a table of captions and editors in which rows are found by key, not by position. A frame
 * fills it with addRow and addHeading, puts the widgets made by choiceBox, lookupBox, chooserCell
 * or extraEditor into the cells, and later shows, hides or renames rows through their keys. The
 * map m_rows ties keys to rows and has to change together with the table. Column widths are read
 * by keepColumnWidths and written back by the destructor under the same stored key.
 */
#include "autoposting/ApParamGrid.h"

#include "autoposting/ApSpanHeader.h"
#include "autoposting/model/ApTexts.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/GridCellKeys.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <exception>

using namespace ravel;

ApParamGrid::ApParamGrid(QWidget* parent, const QString& name, int columns) : QTableWidget(parent) {
    setObjectName(name);
    setColumnCount(columns);
    QStringList titles{QString(), aptext::ParamTitle, aptext::ValueTitle};
    // With 5 columns the three titles are followed by two empty ones, so no column falls back to
    // showing its number.
    while (titles.size() < columns)
        titles.append(QString());
    // The header is replaced before the labels and the resize mode are set: the stretch belongs to
    // the header object and would go with the old one.
    setHorizontalHeader(new ApSpanHeader(ValueCol, this));
    setHorizontalHeaderLabels(titles);
    // The value cells take what the window gives beyond the captions, whatever width was kept for them.
    horizontalHeader()->setSectionResizeMode(columns - 1, QHeaderView::Stretch);
    verticalHeader()->hide();
    setColumnWidth(0, 8);
    // The longest caption on one line.
    const int widest = fontMetrics().horizontalAdvance(ApCondModel::caption(apcond::Func));
    // A caption 260 wide with characters averaging 7 gives 274; one 150 wide would give 164, so
    // the floor of 200 applies.
    setColumnWidth(CaptionCol, std::max(200, widest + 2 * fontMetrics().averageCharWidth()));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keys = new GridCellKeys(this);
}

ApParamGrid::~ApParamGrid() {
    // The key is empty when keepColumnWidths was not called or got no window; then there is
    // nowhere to write.
    if (m_widthsKey.isEmpty())
        return;
    try {
        SaveGridColWidths(this, m_widthsKey);
    } catch (const std::exception&) {
        // A store that cannot be written loses the widths, never the window's closing.
    }
}

void ApParamGrid::keepColumnWidths(const char* frameClass, const QWidget* window) {
    if (!window)
        return;
    // The window's class is part of the key, so one frame used in two kinds of window keeps
    // separate widths for each.
    m_widthsKey = RegKeyPath() + QLatin1Char('\\') + QLatin1String(frameClass) +
                  QLatin1String(window->metaObject()->className()) + QStringLiteral("\\grid");
    LoadGridColWidths(this, m_widthsKey);
}

void ApParamGrid::setEscItem(QComboBox* box, int index) {
    m_keys->setEscItem(box, index);
}

// The key map goes together with the rows; otherwise rowOf would return numbers of rows that no
// longer exist.
void ApParamGrid::clearRows() {
    clearSpans();
    setRowCount(0);
    m_rows.clear();
}

// Rows are only appended, which keeps the numbers in m_rows right; inserting or removing a row in
// the middle would shift the ones below it. A key added twice leads to its later row.
int ApParamGrid::addRow(int key, const QString& caption) {
    const int row = rowCount();
    insertRow(row);
    auto* item = new QTableWidgetItem(caption);
    item->setData(Qt::UserRole, key);
    setItem(row, CaptionCol, item);
    m_rows[key] = row;
    return row;
}

int ApParamGrid::addHeading(const QString& text, int span) {
    // Headings all share key 0, so rowOf(0) finds just the last one; use the returned row to reach
    // a particular heading.
    const int row = addRow(0, text);
    setSpan(row, CaptionCol, 1, span);
    QTableWidgetItem* head = item(row, CaptionCol);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setTextAlignment(Qt::AlignCenter);
    head->setBackground(palette().button());
    return row;
}

bool ApParamGrid::rowShown(int key) const {
    const int row = rowOf(key);
    // An unknown key has row -1 and counts as not shown.
    return row >= 0 && !isRowHidden(row);
}

QString ApParamGrid::rowCaption(int key) const {
    const int row = rowOf(key);
    const QTableWidgetItem* cell = row >= 0 ? item(row, CaptionCol) : nullptr;
    return cell ? cell->text() : QString();
}

// The key must already have a row, because the caption item is used without a check.
void ApParamGrid::showRow(int key, bool shown, const QString& caption) {
    const int row = rowOf(key);
    setRowHidden(row, !shown);
    item(row, CaptionCol)->setText(caption);
}

void ApParamGrid::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // A key press that a cell's editor leaves unhandled travels up to its parents. Accepting Esc
    // here ends that path before the window sees it; when the grid itself has the focus, Esc takes
    // the usual way and can still close a dialog.
    if (event->key() == Qt::Key_Escape && focus != this) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QComboBox* ApParamGrid::choiceBox(const char* name, const QVector<ApChoice>& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    for (const ApChoice& c : items)
        box->addItem(c.text, QVariant::fromValue(c.value));
    // Esc takes the choice back to the empty item; a list without one (the operators: a sum always
    // compares by one of them) keeps its choice.
    if (!items.isEmpty() && items.first().value.isNull())
        m_keys->setEscItem(box, 0);
    return box;
}

// The empty first item holds Null, so selectValue lands on it for a Null or unknown value. An
// inactive list gives a box with that item alone. The loop moves the list's own cursor and leaves
// it at the end.
QComboBox* ApParamGrid::lookupBox(const char* name, ClientDataSet& list, const QString& keyField) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->addItem(QString(), QVariant::fromValue(Value()));
    if (list.active())
        for (list.first(); !list.eof(); list.next())
            box->addItem(list.fieldByName(QStringLiteral("Name"))->value().toString(),
                         QVariant::fromValue(list.fieldByName(keyField)->value()));
    m_keys->setEscItem(box, 0);
    return box;
}

// Returns the cell for the table and hands out its two parts through ed and btn; both are children
// of the cell and are deleted with it.
QWidget* ApParamGrid::chooserCell(const char* edit, const char* button, QLineEdit** ed, QToolButton** btn) {
    auto* cell = new QWidget(this);
    auto* l = new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    *ed = new QLineEdit(cell);
    (*ed)->setObjectName(QLatin1String(edit));
    *btn = new QToolButton(cell);
    (*btn)->setObjectName(QLatin1String(button));
    (*btn)->setText(QStringLiteral("..."));
    l->addWidget(*ed, 1);
    l->addWidget(*btn);
    return cell;
}

QWidget* ApParamGrid::extraEditor(const ApExtraField& f, int maxLength,
                                  const std::function<void(const Value&)>& store) {
    // Type and number together make the name unique among the fields: type 2, number 3 gives
    // "edExtra2_3".
    const QString name = QStringLiteral("edExtra%1_%2").arg(f.type).arg(f.number);
    if (f.type == apcond::ExtraDate) {
        auto* date = new OptionalDateEdit(this);
        date->setObjectName(name);
        connectGuarded(date, &QDateEdit::dateChanged, date, [date, store] {
            store(date->isEmpty() ? Value() : Value(DateTime::fromQDate(date->optionalDate())));
        });
        return date;
    }
    auto* ed = new QLineEdit(this);
    ed->setObjectName(name);
    if (maxLength > 0)
        ed->setMaxLength(maxLength);
    const bool number = f.type == apcond::ExtraNumber;
    if (number)
        NumberField::attach(ed, f.name);
    // textChanged also fires when code sets the text, so loading a value into the edit calls store
    // as well. An empty text is tested first and becomes Null, not a zero or an empty string.
    connectGuarded(ed, &QLineEdit::textChanged, ed, [number, store](const QString& t) {
        store(t.isEmpty() ? Value() : number ? ApCondModel::numberOf(t) : Value(t));
    });
    return ed;
}

// Each result is a sum of bits, one per object kind: 24 is 8 + 16, kinds 3 and 4; 144 is 16 + 128,
// kinds 4 and 7; 152 adds kind 3 to those; 132 is 4 + 128, kinds 2 and 7. The otherWarehouse flag
// matters only for operation kind 1 when own is false. A result of 0 offers no kind at all.
int ApParamGrid::objectMask(const Value& kind, bool own, bool otherWarehouse) {
    switch (kind.toInt()) {
    case 1:
        return own ? 24 : otherWarehouse ? 152 : 144;
    case 2:
        return own ? 4 : 132;
    case 4:
        return own ? 0 : 128;
    default:
        return 0;
    }
}

void ApParamGrid::askKindFirst(int col) {
    // The cursor moves before the message, so it already stands on the operation kind when the
    // user closes it.
    setCurrentCell(rowOf(apcond::Kind), col);
    DialogService::show(MessageKind::Error, aptext::CapChooseKindFirst, aptext::NoKindForObject,
                        MessageButton::Ok, MessageButton::Ok, this);
}

// For items Null, 5, 7 the value 7 gives index 2 and the value 9 gives 0. The loop runs to the
// end, so among equal items the last is chosen.
void ApParamGrid::selectValue(QComboBox* box, const Value& value) {
    int at = 0;
    for (int i = 0; i < box->count(); ++i)
        if (Value::sameValue(box->itemData(i).value<Value>(), value))
            at = i;
    box->setCurrentIndex(at);
}

void ApParamGrid::showDate(OptionalDateEdit* edit, const Value& value) {
    if (value.isNull())
        edit->clear();
    else
        edit->setOptionalDate(value.toDateTime().date());
}
