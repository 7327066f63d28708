/*
 * Lays a second table view over the left edge of a main one and keeps it showing the first columns
 * of the main display order. The two share a model and a selection model, and their vertical
 * scroll bars drive each other. Column state flows from the main header through syncColumns(),
 * which ends by fitting the geometry; a width dragged here goes to the main header first.
 * m_syncing stops the changes made during a sync from being sent back.
 */
#include "platform/ui/grid/DataGridFrozenView.h"

#include "platform/ui/grid/DataGridHeader.h"

#include <QEvent>
#include <QScrollBar>

namespace ravel {

DataGridFrozenView::DataGridFrozenView(QTableView* main, DataGridHeader* mainHeader)
    : QTableView(main), m_main(main), m_mainHeader(mainHeader) {
    m_header = new DataGridHeader(this);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    // Titles of the frozen columns alone may be shallower than the grid's; both rows must be as tall.
    m_header->followLevelsOf(mainHeader);
    setHorizontalHeader(m_header);
    setModel(main->model());
    setSelectionModel(main->selectionModel());
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(main->verticalHeader()->defaultSectionSize());
    // Clicks and the Tab key do not move the focus here, so it is not taken from the main view.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(main->verticalScrollMode());
    setSelectionBehavior(main->selectionBehavior());
    setSelectionMode(main->selectionMode());
    setEditTriggers(main->editTriggers());
    setWordWrap(main->wordWrap());
    setTextElideMode(main->textElideMode());

    QScrollBar* mine = verticalScrollBar();
    QScrollBar* theirs = main->verticalScrollBar();
    connect(theirs, &QScrollBar::valueChanged, this, [mine, theirs](int v) {
        // This view may not have laid its rows out yet; its range must not clip the main view's value.
        if (v > mine->maximum())
            mine->setRange(theirs->minimum(), theirs->maximum());
        mine->setValue(v);
    });
    // Scrolling that starts here, such as the wheel over the frozen part, reaches the main view
    // this way. The echo dies out because a scroll bar emits valueChanged only when its value
    // really changes.
    connect(mine, &QScrollBar::valueChanged, theirs, &QScrollBar::setValue);
    // A title resized here resizes the main view's section, which comes back through syncColumns().
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Qt reports hiding a section as a resize to 0; passing that on would collapse the main
        // view's column.
        if (!m_syncing && size > 0)
            m_mainHeader->resizeSection(logical, size);
    });
    // Connected after this view's own header, so it runs once the header has reset its sections.
    connect(model(), &QAbstractItemModel::modelReset, this, &DataGridFrozenView::syncColumns);
    main->viewport()->installEventFilter(this);
    raise();
}

void DataGridFrozenView::setFrozenCount(int n) {
    m_count = qMax(0, n);
    syncColumns();
}

bool DataGridFrozenView::isFrozen(int logical) const {
    // The place in the main display order decides, so moving a column can freeze or release it. A
    // hidden column still uses up one of the first m_count places.
    const int pos = m_mainHeader->visualIndex(logical);
    return pos >= 0 && pos < m_count;
}

int DataGridFrozenView::coveredWidth() const {
    return isHidden() ? 0 : width();
}

void DataGridFrozenView::syncColumns() {
    if (m_syncing)
        return;
    m_syncing = true;
    m_header->setBottomReserve(m_mainHeader->bottomReserve());
    const int n = qMin(m_mainHeader->count(), m_header->count());
    for (int v = 0; v < n; ++v) {
        const int logical = m_mainHeader->logicalIndex(v);
        // Positions before v are already right, so the section wanted here comes from further
        // right and the move leaves them alone. Main order 2, 0, 1 against 0, 1, 2 is settled by
        // the first move.
        if (m_header->visualIndex(logical) != v)
            m_header->moveSection(m_header->visualIndex(logical), v);
        const bool hide = v >= m_count || m_mainHeader->isSectionHidden(logical);
        if (m_header->isSectionHidden(logical) != hide)
            m_header->setSectionHidden(logical, hide);
        // A hidden section reports size 0, so widths are compared for shown sections, after any
        // change of visibility.
        if (!hide && m_header->sectionSize(logical) != m_mainHeader->sectionSize(logical))
            m_header->resizeSection(logical, m_mainHeader->sectionSize(logical));
    }
    m_syncing = false;
    syncGeometry();
    Q_EMIT columnsSynced();
}

void DataGridFrozenView::syncGeometry() {
    const int frame = m_main->frameWidth();
    // Hidden sections add nothing to the length, so this is the width of the frozen columns,
    // capped at the main viewport.
    const int w = qMin(m_header->length(), m_main->viewport()->width());
    setGeometry(frame, frame, w, m_main->horizontalHeader()->height() + m_main->viewport()->height());
    setVisible(m_count > 0 && w > 0);
    // The scroll range is worked out for the new size before the main view's value is copied; an
    // outdated range could clip it.
    updateGeometries();
    verticalScrollBar()->setValue(m_main->verticalScrollBar()->value());
}

bool DataGridFrozenView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_main->viewport() && event->type() == QEvent::Resize)
        syncGeometry();
    return QTableView::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_DataGridFrozenView.cpp"
