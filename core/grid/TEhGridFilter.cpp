/*
 * Filters a grid by one chosen column at a time. The menu built from the visible columns gives the
 * column, the field's type gives the editor, and the value entered becomes a condition that is
 * joined with the base filter and handed to the grid as its outer filter. A choice made by menu,
 * title or field goes through chooseColumn to ApplyFilter, and binding a grid ends there too.
 * m_chosen holds the current column, while m_titles and m_itemFields run in parallel, indexed by
 * the number stored in each menu item.
 */
#include "core/grid/TEhGridFilter.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QActionGroup>
#include <QMenu>
#include <algorithm>

using namespace ravel;

namespace {

const QString ShowAll = QStringLiteral("Показывать все");
const QColor TitleMark = QColor(Qt::red);

// A menu shows "&" as a mnemonic unless doubled.
QString menuText(const QString& caption) {
    QString t = caption;
    t.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return t;
}

// The comparison is with the text as the menu holds it, so callers pass captions through menuText
// first.
QAction* itemCalled(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text().compare(text, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

// A DateTime column shown as a time of day only is a time column.
bool isTimeFormat(const QString& format) {
    // "hh:mm" counts as a time, "dd.mm.yyyy hh:mm" does not, and an empty format is taken as a
    // date.
    const QString f = format.toLower();
    return f.contains(QLatin1Char('h')) && !f.contains(QLatin1Char('d')) && !f.contains(QLatin1Char('y'));
}

// An editor of None means the column cannot be filtered; type is the bit tested against the kinds
// a window has disabled.
struct ColumnKind {
    GridFilterEditor editor = GridFilterEditor::None;
    DisableFieldType type = dsbString;
    bool withOperator = false;
    bool integer = false;
};

ColumnKind kindOf(const DataGrid& grid, int column) {
    const Field* f = grid.columnField(column);
    ColumnKind k;
    if (!f)
        return k;
    switch (f->dataType()) {
    case FieldType::String:
        k.editor = GridFilterEditor::Text;
        break;
    case FieldType::DateTime: {
        // The column's own format goes before the field's, since it decides what the user sees.
        const QString& own = grid.column(column).displayFormat;
        const bool time = isTimeFormat(own.isEmpty() ? f->displayFormat() : own);
        k.editor = time ? GridFilterEditor::Time : GridFilterEditor::Date;
        k.type = time ? dsbTime : dsbDate;
        k.withOperator = true;
        break;
    }
    case FieldType::Boolean:
        k.editor = GridFilterEditor::Choice;
        k.type = dsbBoolean;
        break;
    case FieldType::Integer:
    case FieldType::AutoInc:
        k.integer = true;
        [[fallthrough]];
    case FieldType::Float:
    case FieldType::Currency:
        k.editor = GridFilterEditor::Number;
        k.type = dsbNumeric;
        k.withOperator = true;
        break;
    case FieldType::Bytes:
        break;
    }
    return k;
}

} // namespace

TEhGridFilter::TEhGridFilter(QWidget* parent) : TBaseGridFilter(parent) {
    // A grid whose columns came after the binding is read again when the menu opens.
    connectGuarded(menu(), &QMenu::aboutToShow, this, [this] {
        // With one item or none, only "show all" can be there. A filled menu is left alone, so its
        // checked item survives reopening.
        if (menu()->actions().size() <= 1)
            BuildColumnMenu();
    });
    BuildColumnMenu();
}

TEhGridFilter::~TEhGridFilter() = default;

QVector<int> TEhGridFilter::columnsInOrder() const {
    QVector<int> order;
    if (!m_grid)
        return order;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        order.append(c);
    // Sorted by displayed position, so that "first column" in the searches below means the
    // leftmost one, also after columns were moved.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_grid->columnPosition(a) < m_grid->columnPosition(b); });
    return order;
}

void TEhGridFilter::BuildColumnMenu() {
    clearMenu();
    m_titles.clear();
    m_itemFields.clear();
    auto* group = new QActionGroup(menu());
    QAction* all = menu()->addAction(ShowAll);
    all->setObjectName(QStringLiteral("miShowAll"));
    all->setCheckable(true);
    all->setChecked(true);
    // Lies outside the indexes of m_titles, which is how menuClicked tells this item from a
    // column.
    all->setData(-1);
    group->addAction(all);
    // Set anew on each build, so that it does not go on pointing at an item of the previous menu.
    m_checked = all;
    connectGuarded(all, &QAction::triggered, this, [this, all] { menuClicked(all); });
    if (!m_grid)
        return;
    for (int c : m_grid->visibleColumns()) {
        const ColumnKind kind = kindOf(*m_grid, c);
        // A column no editor suits, or of a kind the window keeps out, is not offered.
        if (kind.editor == GridFilterEditor::None || (m_disabled & kind.type))
            continue;
        bool allow = true;
        if (AddFieldEvent)
            AddFieldEvent(this, c, allow);
        if (!allow)
            continue;
        const QString title = m_grid->columnTitle(c);
        // "Sum|In" gives a submenu "Sum" with the item "In"; a later "Sum|Out" finds that submenu
        // and adds "Out" to it.
        const QStringList levels = title.trimmed().split(QLatin1Char('|'));
        QMenu* at = menu();
        for (int l = 0; l < levels.size(); ++l) {
            const QString text = menuText(levels[l]);
            QAction* found = itemCalled(at, text);
            if (l + 1 < levels.size()) {
                at = found && found->menu() ? found->menu() : at->addMenu(text);
                continue;
            }
            // Two columns of one title: the first stands for both.
            if (found)
                break;
            QAction* item = at->addAction(text);
            item->setCheckable(true);
            // Taken before the two lists grow below, so it equals the index the title and field
            // are about to get: 0 for the first column.
            item->setData(static_cast<int>(m_titles.size()));
            group->addAction(item);
            connectGuarded(item, &QAction::triggered, this, [this, item] { menuClicked(item); });
            m_titles.append(title);
            m_itemFields.append(m_grid->columnField(c)->fieldName());
        }
    }
}

void TEhGridFilter::menuClicked(QAction* item) {
    if (m_checked && m_checked != item)
        m_checked->setChecked(false);
    item->setChecked(true);
    m_checked = item;
    // The old value is emptied before the column changes, or it would be applied to the new
    // column.
    if (currentEditor() != GridFilterEditor::None) {
        hideEditor();
        ClearValue();
    }
    const int i = item->data().toInt();
    if (i >= 0 && i < m_titles.size()) {
        SelectColumn(m_titles[i]);
        return;
    }
    // "Показывать все" leaves no column chosen, only the base filter.
    markCaption(false);
    m_chosen = -1;
    m_chosenField.clear();
    // With m_chosen at -1 the empty title finds nothing, so chooseColumn hides the editor and
    // applies the base filter.
    SelectColumn(QString());
}

void TEhGridFilter::SelectColumn(const QString& title) {
    // The title must match in full, with all its levels. An unknown one leaves the earlier choice
    // in place, and that is applied again.
    if (m_grid && !title.isEmpty()) {
        for (int c : columnsInOrder())
            if (m_grid->columnTitle(c) == title) {
                m_chosen = c;
                break;
            }
    }
    chooseColumn();
}

void TEhGridFilter::chooseColumn() {
    const Field* f = m_grid && m_chosen >= 0 ? m_grid->columnField(m_chosen) : nullptr;
    if (f) {
        const ColumnKind kind = kindOf(*m_grid, m_chosen);
        showEditor(kind.editor, kind.withOperator, kind.integer);
        // Only the last level names the editors: "In" for "Sum|In".
        nameEditors(m_grid->columnTitle(m_chosen).section(QLatin1Char('|'), -1));
        m_chosenField = f->fieldName();
    } else {
        hideEditor();
    }
    ApplyFilter();
}

void TEhGridFilter::SetField(Field* field) {
    if (!m_grid || !field)
        return;
    for (int c : columnsInOrder()) {
        if (m_grid->columnField(c) != field)
            continue;
        // Choosing the current column again keeps the value typed for it.
        if (c != m_chosen) {
            hideEditor();
            ClearValue();
        }
        const qsizetype item = m_itemFields.indexOf(field->fieldName());
        // Both tests matter: a field without an item gives -1, which is also the number of "show
        // all", and a submenu's entry has no data, which reads as 0 like the first column.
        for (QAction* a : menu()->findChildren<QAction*>())
            if (item >= 0 && a->isCheckable() && a->data().toInt() == item) {
                if (m_checked)
                    m_checked->setChecked(false);
                a->setChecked(true);
                m_checked = a;
            }
        // The column itself: another of the same title may come first.
        m_chosen = c;
        chooseColumn();
        return;
    }
}

void TEhGridFilter::ApplyFilter() {
    if (!m_grid || !m_grid->dataSet())
        return;
    ClientDataSet& ds = *m_grid->dataSet();
    const Field* f = m_chosen >= 0 ? m_grid->columnField(m_chosen) : nullptr;
    const bool chosen = f && currentEditor() != GridFilterEditor::None;
    QString condition;
    QString text;
    if (chosen) {
        condition = GridFilterCondition(f->fieldName(), currentValue());
        text = GridFilterText(condition, DefFilter());
    } else {
        // A base filter of "A=1" gives "1=1 AND A=1"; without one, every row passes.
        text = QStringLiteral("1=1");
        if (!DefFilter().isEmpty())
            text += QStringLiteral(" AND ") + DefFilter();
    }
    markCaption(!condition.isEmpty());
    // The key is read before the rows change. When no rows are left the old key stays, so a later,
    // wider filter can still return to that record.
    if (!LocateField.isEmpty() && ds.active() && !ds.isEmpty())
        if (const Field* key = ds.findField(LocateField))
            m_key = key->value();
    const QString before = m_grid->outerFilter();
    // Closed rows take the filter when the grid next applies it; nothing is told to move now.
    if (!ds.active()) {
        m_grid->setOuterFilter(text);
        markTitle();
        return;
    }
    try {
        ControlsDisabler quiet(ds);
        m_grid->setOuterFilter(text);
        m_grid->applyFilter();
        if (ds.active() && !m_key.isNull() && !LocateField.isEmpty())
            ds.locate(LocateField, m_key);
    } catch (...) {
        // A text the dataset refuses is not left standing under the title row.
        m_grid->setOuterFilter(before);
        try {
            // An error while going back to the earlier filter is dropped, so the caller gets the
            // first one.
            m_grid->applyFilter();
        } catch (...) {
        }
        markTitle();
        throw;
    }
    markTitle();
}

void TEhGridFilter::restoreMarked() {
    if (m_markedField.isEmpty())
        return;
    if (m_grid) {
        // Looked up by field, since column numbers may have changed since the title was marked. If
        // the column is gone, the mark is simply forgotten.
        const int c = m_grid->columnOfField(m_markedField);
        if (c >= 0)
            m_grid->setColumnTitleColor(c, m_markedColor);
    }
    m_rememberedField = m_markedField;
    m_markedField.clear();
}

void TEhGridFilter::markTitle() {
    if (!m_grid)
        return;
    const Field* f = m_chosen >= 0 ? m_grid->columnField(m_chosen) : nullptr;
    if (!f) {
        restoreMarked();
        return;
    }
    if (currentEditor() == GridFilterEditor::None)
        return;
    // Going on here would store the red as the column's former colour, and the title could never
    // be restored.
    if (m_markedField == f->fieldName())
        return;
    // The previous title gets its colour back first, so at most one is marked; the new column's
    // colour is then read before it is painted over.
    restoreMarked();
    m_markedField = f->fieldName();
    m_markedColor = m_grid->column(m_chosen).titleColor;
    m_grid->setColumnTitleColor(m_chosen, TitleMark);
}

void TEhGridFilter::ClearValue() {
    // The column stays chosen, so the next ApplyFilter with an editor shown marks its title again.
    TBaseGridFilter::ClearValue();
    restoreMarked();
    m_rememberedField.clear();
}

void TEhGridFilter::SetDBGrid(DataGrid* grid) {
    // The colour goes back on the columns as they stand now, found by field.
    restoreMarked();
    m_grid = grid;
    // The remembered record belongs to the rows of the grid bound before.
    m_key = Value();
    const QString keep = m_chosenField;
    BuildColumnMenu();
    // Searched among the new menu's items, so a field that is hidden or kept out there counts as
    // lost and the strip starts over.
    const qsizetype item = keep.isEmpty() ? -1 : m_itemFields.indexOf(keep);
    if (item >= 0 && m_grid) {
        m_chosen = m_grid->columnOfField(keep);
        for (QAction* a : menu()->findChildren<QAction*>())
            if (a->isCheckable() && a->data().toInt() == item) {
                // BuildColumnMenu has just set m_checked to "show all", so it is not null here.
                m_checked->setChecked(false);
                a->setChecked(true);
                m_checked = a;
                break;
            }
    } else {
        ClearValue();
        hideEditor();
        m_chosen = -1;
        m_chosenField.clear();
    }
    ApplyFilter();
}

#include "moc_TEhGridFilter.cpp"
