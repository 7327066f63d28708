#include "platform/ui/grid/GridCellKeys.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace ravel {

namespace {

bool isEnterKey(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// A widget the user types or chooses in, when it may be used now.
bool acceptsInput(const QWidget* w) {
    if (!w->isEnabled())
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// The widget of a cell that takes the focus: the cell's widget itself, or the first of its children that
// accepts input (a read-only text beside a "..." button gives the button). The view hides the widgets of
// cells scrolled away, so only a child's own hiding counts.
QWidget* inputOf(QWidget* cell) {
    if (!cell)
        return nullptr;
    if (acceptsInput(cell))
        return cell;
    for (QWidget* child : cell->findChildren<QWidget*>())
        if (!child->isWindow() && !child->isHidden() && acceptsInput(child))
            return child;
    return nullptr;
}

} // namespace

bool GridCellKeys::closeOpenEditor() {
    // The view's editing state is its own; a derived class may name the getter for anyone.
    struct StateOf : QTableView {
        static bool editing(const QAbstractItemView* v) { return (v->*(&StateOf::state))() == EditingState; }
    };
    if (!StateOf::editing(m_view))
        return false;
    QWidget* editor = m_view->indexWidget(m_view->currentIndex());
    if (!editor)
        return false;
    // Committed and closed now, so that the move starts from a settled row: the delegate would do it only
    // after this key, and its late close then finds nothing to do.
    QAbstractItemDelegate* delegate = m_view->itemDelegate();
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

GridCellKeys::GridCellKeys(QTableView* view) : QObject(view), m_view(view), m_viewport(view->viewport()) {
    view->installEventFilter(this);
    m_viewport->installEventFilter(this);
    for (QObject* child : m_viewport->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            watch(w);
    // An editor of the view's own, closed by Enter, moves on from the cell it stood on: a model that posts
    // the row may have moved the current cell meanwhile. A second close of the same editor moves nothing.
    connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                if (hint != QAbstractItemDelegate::SubmitModelCache || !editor || editor == m_closed)
                    return;
                m_closed = editor;
                const QModelIndex at = m_view->indexAt(editor->geometry().center());
                moveNext(at.isValid() ? at : m_view->currentIndex());
            });
}

void GridCellKeys::setEscItem(QComboBox* box, int index) {
    if (index < 0) {
        m_escItems.remove(box);
        return;
    }
    // Rows are rebuilt: a box made later at the same address must not inherit this one's item.
    if (!m_escItems.contains(box))
        connect(box, &QObject::destroyed, this, [this, box] { m_escItems.remove(box); });
    m_escItems.insert(box, index);
}

void GridCellKeys::watch(QWidget* widget) {
    if (widget->isWindow())
        return;
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (!child->isWindow())
            child->installEventFilter(this);
}

QModelIndex GridCellKeys::cellOf(const QWidget* w) const {
    const QAbstractItemModel* model = m_view->model();
    if (!w || !model)
        return {};
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (m_view->indexWidget(i) == w)
                return i;
        }
    return {};
}

bool GridCellKeys::takesInput(const QModelIndex& index) const {
    if (!index.isValid() || m_view->isRowHidden(index.row()) || m_view->isColumnHidden(index.column()))
        return false;
    if (QWidget* cell = m_view->indexWidget(index))
        return inputOf(cell) != nullptr;
    // Items count only where the view lets them be edited.
    return m_view->editTriggers() != QAbstractItemView::NoEditTriggers &&
           (index.flags() & Qt::ItemIsEditable);
}

bool GridCellKeys::moveNext(const QModelIndex& from) {
    const QAbstractItemModel* model = m_view->model();
    if (!model || !from.isValid())
        return false;
    const QHeaderView* header = m_view->horizontalHeader();
    const int columns = model->columnCount();
    const int fromPos = header->visualIndex(from.column());
    auto firstIn = [&](int row, int firstPos, int endPos) -> QModelIndex {
        for (int pos = firstPos; pos < endPos; ++pos) {
            const QModelIndex i = model->index(row, header->logicalIndex(pos));
            if (takesInput(i))
                return i;
        }
        return {};
    };
    QModelIndex next = firstIn(from.row(), fromPos + 1, columns);
    for (int row = from.row() + 1; !next.isValid() && row < model->rowCount(); ++row)
        next = firstIn(row, 0, columns);
    if (!next.isValid())
        next = firstIn(from.row(), 0, fromPos);
    if (!next.isValid())
        return false;
    m_view->setCurrentIndex(next);
    m_view->scrollTo(next);
    if (QWidget* input = inputOf(m_view->indexWidget(next)))
        input->setFocus(Qt::TabFocusReason);
    else
        m_view->setFocus(Qt::TabFocusReason);
    return true;
}

bool GridCellKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport) {
        // A cell widget comes in by a new parent. An editor of the view's own is then given the delegate's
        // filter, which would see Enter first and queue a commit of its own after the one made here; that
        // late commit reaches the view once its editor is gone. Watched again once the delegate is done,
        // these keys come first and the delegate never sees the Enter they take.
        if (event->type() == QEvent::ChildAdded)
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                watch(w);
                QTimer::singleShot(0, this, [this, cell = QPointer<QWidget>(w)] {
                    if (cell)
                        watch(cell);
                });
            }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_view) {
        if (!isEnterKey(key))
            return false;
        if (!closeOpenEditor())
            moveNext(m_view->currentIndex());
        return true;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != m_view->window())
        return false;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        auto* box = qobject_cast<QComboBox*>(w);
        const int item = box ? m_escItems.value(box, -1) : -1;
        if (item < 0 || !box->isEnabled())
            return false;
        box->setCurrentIndex(item);
        return true;
    }
    if (!isEnterKey(key))
        return false;
    QWidget* top = w;
    while (top && top->parentWidget() != m_viewport)
        top = top->parentWidget();
    if (!top)
        return false;
    const QModelIndex cell = cellOf(top);
    if (!cell.isValid())
        return false;
    if (!closeOpenEditor())
        moveNext(cell);
    return true;
}

} // namespace ravel
