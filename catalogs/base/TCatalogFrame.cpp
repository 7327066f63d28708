/*
 * Builds a list panel, with tool bar, name filter and grid over one client data set, and keeps
 * them in step. A refresh closes and opens the data set, places the cursor again and ends in
 * afterOpen, which updates the actions and emits listChanged; typing in the filter refilters the
 * open rows and ends the same way. The grid layout is saved on destruction under the key LoadState
 * remembered, so LoadState must run once the frame sits inside its window.
 */
#include "catalogs/base/TCatalogFrame.h"

#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TCatalogFrame::TCatalogFrame(QWidget* parent, const QString& className, const QString& keyField)
    : QWidget(parent), m_className(className), m_keyField(keyField) {
    setObjectName(className);
    cds = new ClientDataSet(this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    outer->addWidget(splitter);

    Panel1 = new QWidget(splitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    splitter->addWidget(Panel1);
    m_panelLayout = new QVBoxLayout(Panel1);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);

    ToolBar = new QToolBar(Panel1);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_actions.aAdd = new QAction(QStringLiteral("Добавить"), this);
    m_actions.aEdit = new QAction(QStringLiteral("Редактировать"), this);
    m_actions.aDel = new QAction(QStringLiteral("Удалить"), this);
    m_actions.aRefresh = new QAction(QStringLiteral("Обновить"), this);
    m_actions.aAdd->setObjectName(QStringLiteral("aAdd"));
    m_actions.aEdit->setObjectName(QStringLiteral("aEdit"));
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aRefresh->setObjectName(QStringLiteral("aRefresh"));
    ToolBar->addAction(m_actions.aAdd);
    ToolBar->addAction(m_actions.aEdit);
    ToolBar->addAction(m_actions.aDel);
    ToolBar->addAction(m_actions.aRefresh);
    connectGuarded(m_actions.aAdd, &QAction::triggered, this, [this] { AddExecute(); });
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, [this] { EditExecute(); });
    connectGuarded(m_actions.aDel, &QAction::triggered, this, [this] { DelExecute(); });
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] { RefreshExecute(); });
    m_panelLayout->addWidget(ToolBar);

    FilterPanel = new QWidget(Panel1);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* fl = new QHBoxLayout(FilterPanel);
    fl->setContentsMargins(4, 2, 4, 2);
    FilterLabel = new QLabel(QStringLiteral("Наименование:"), FilterPanel);
    FilterEdit = new QLineEdit(FilterPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterLabel->setBuddy(FilterEdit);
    fl->addWidget(FilterLabel);
    fl->addWidget(FilterEdit, 1);
    FilterEdit->installEventFilter(this);
    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, [this] { FilterEditChange(); });
    m_panelLayout->addWidget(FilterPanel);

    grid = new DataGrid(Panel1);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setKeyField(keyField);
    // Title clicks are handled by titleClicked(), so the grid's own sorting stays off.
    grid->setAutoSort(false);
    grid->setDataSet(cds);
    grid->setRowStyleFunction([this](int row, DataGridRowStyle& style) { styleRow(row, style); });
    connectGuarded(grid, &DataGrid::titleClicked, this,
                   [this](int column, Qt::KeyboardModifiers) { titleClicked(column); });
    // Double click or Enter on a data row; the title row never gets here.
    connectGuarded(grid, &DataGrid::rowActivated, this, [this](int) {
        // A chooser's callback takes precedence; otherwise the row is edited only while
        // updateActions() has left aEdit enabled.
        if (m_activated)
            m_activated();
        else if (m_actions.aEdit->isEnabled())
            m_actions.aEdit->trigger();
    });
    connectGuarded(grid, &DataGrid::currentRowChanged, this, [this](int) {
        currentRowChanged();
        Q_EMIT rowChanged();
    });
    m_panelLayout->addWidget(grid, 1);
}

TCatalogFrame::~TCatalogFrame() {
    try {
        // The grid is still alive here: QWidget's destructor deletes the child widgets after this
        // body has run.
        SaveState();
    } catch (const std::exception&) {
        // A store that cannot be written must not stop the window from closing.
    }
}

// Null when the data set is closed or empty, or has no field named m_keyField.
Value TCatalogFrame::currentId() const {
    if (!cds->active() || cds->isEmpty())
        return Value();
    Field* f = cds->findField(m_keyField);
    return f ? f->value() : Value();
}

QString TCatalogFrame::currentName() const {
    if (!cds->active() || cds->isEmpty())
        return QString();
    Field* f = cds->findField(QStringLiteral("Name"));
    return f ? f->value().toString() : QString();
}

bool TCatalogFrame::listEmpty() const {
    return !cds->active() || cds->isEmpty();
}

void TCatalogFrame::reopen() {
    cds->close();
    cds->open();
}

void TCatalogFrame::afterOpen() {
    updateActions();
    Q_EMIT listChanged();
}

void TCatalogFrame::Refresh() {
    // The id must be read before reopen(), because closing the data set loses the current row.
    const Value id = currentId();
    reopen();
    if (!id.isNull())
        cds->locate(m_keyField, id);
    afterOpen();
}

// Unlike Refresh(), the caller names the row to land on; with a Null id the former row is not
// looked up either.
void TCatalogFrame::RefreshAndLocate(const Value& id) {
    reopen();
    if (!id.isNull())
        cds->locate(m_keyField, id);
    afterOpen();
}

QString TCatalogFrame::ownerKeyName() const {
    const QWidget* owner = window();
    // A frame not yet placed in a window is its own window(); the empty name then leads to an
    // empty layout key.
    if (!owner || owner == this)
        return QString();
    // metaObject() is virtual: once the owner's destructor has reached a base class, this would
    // name that base instead of the real window class.
    return QString::fromLatin1(owner->metaObject()->className());
}

QString TCatalogFrame::layoutKey() const {
    const QString owner = ownerKeyName();
    if (owner.isEmpty())
        return QString();
    // The owner's class is part of the key, so the same frame keeps a separate layout in each
    // class of window.
    return RegKeyPath() + QLatin1Char('\\') + owner + QLatin1Char('\\') + m_className;
}

void TCatalogFrame::LoadState() {
    // An empty key loads nothing and also makes SaveState() store nothing.
    m_loadedKey = layoutKey();
    if (!m_loadedKey.isEmpty())
        LoadGridLayout(grid, m_loadedKey);
}

void TCatalogFrame::SaveState() {
    // The key of the creation: the window may be tearing down by now.
    if (!m_loadedKey.isEmpty())
        SaveGridLayout(grid, m_loadedKey);
}

void TCatalogFrame::FilterEditChange() {
    if (!cds->active())
        return;
    applyFilter();
    afterOpen();
    filterChanged();
}

void TCatalogFrame::applyFilter() {
    if (!cds->active())
        return;
    // Both sides are upper-cased and the match may start anywhere, so " ива " becomes "ИВА" and
    // finds "Иванов".
    const QString text = FilterEdit->text().trimmed().toUpper();
    ControlsDisabler disabled(*cds);
    // The old filter goes off before its callback is replaced, and filtering returns only for
    // non-blank text.
    cds->setFiltered(false);
    const QString field = filterField();
    // The callback outlives this call, so it captures the text and field name by value. While
    // filtering, a row without the field is rejected.
    cds->onFilterRecord = [text, field](ClientDataSet& ds) {
        if (text.isEmpty())
            return true;
        Field* f = ds.findField(field);
        return f && f->value().toString().toUpper().contains(text);
    };
    cds->setFiltered(!text.isEmpty());
}

bool TCatalogFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every character typed into the filter becomes its upper-case form, Cyrillic included.
    if (watched == FilterEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Control characters, Ctrl or Alt shortcuts and text without a separate upper case, such
        // as digits, pass through to the edit unchanged.
        if (!typed.isEmpty() && typed.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && typed.toUpper() != typed) {
            // insert() replaces any selection, as typing would, and triggers the filter through
            // textChanged; returning true keeps the original letter from being entered as well.
            FilterEdit->insert(typed.toUpper());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCatalogFrame::styleRow(int visibleRow, DataGridRowStyle& style) {
    // A list without a "Disabled" field gives a negative index and keeps its normal style.
    const int f = cds->fieldIndex(QStringLiteral("Disabled"));
    if (f >= 0 && cds->valueAt(visibleRow, f).toBool()) {
        style.foreground = DisabledRowColor;
        style.strikeOut = true;
    }
}

void TCatalogFrame::updateActions() {
    const bool empty = listEmpty();
    m_actions.aEdit->setEnabled(!empty);
    // Deleting needs both a row and a list that is not read-only, while aEdit depends on the rows
    // alone.
    m_actions.aDel->setEnabled(!empty && !m_readOnly);
}

bool TCatalogFrame::gridHolds(const QWidget* widget) const {
    // The grid's descendants count too, since one of its inner widgets may be the one asked about.
    return widget && (widget == grid || grid->isAncestorOf(widget));
}

void TCatalogFrame::focusFilter() {
    FilterEdit->setFocus();
}

void TCatalogFrame::setToolBarVisible(bool visible) {
    ToolBar->setVisible(visible);
}

void TCatalogFrame::setColumnVisible(const QString& field, bool visible) {
    const int column = grid->columnOfField(field);
    // A field with no column in this grid is ignored, so callers need not check first.
    if (column >= 0)
        grid->setColumnVisible(column, visible);
}

void TCatalogFrame::useAsChooser(std::function<void()> activated) {
    grid->setMultiSelect(true);
    // From now on activating a row calls this instead of triggering aEdit; an empty function keeps
    // the editing behaviour.
    m_activated = std::move(activated);
}

void TCatalogFrame::titleClicked(int column) {
    Field* field = grid->columnField(column);
    // Columns with no field behind them and Bytes fields do not take part in sorting.
    if (!field || field->dataType() == FieldType::Bytes)
        return;
    SortByFieldClick(field);
    // The markers are taken from the index, so they are set after the sort.
    grid->sortMarkersFromIndex();
}

#include "moc_TCatalogFrame.cpp"
