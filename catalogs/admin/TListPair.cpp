/*
 * Edits a membership by moving lines between two list boxes, while the items themselves stay in
 * one vector, m_items, which is filled in Load. A line's text is the item's index in that vector,
 * so moving a line means appending the same text to the other box and deleting the original.
 * Buttons, double clicks and drops all end in the free Move functions, which know nothing of the
 * buttons, so the handlers in TListPair run UpdateButtons afterwards. The owner calls Load first
 * and reads the outcome with SelectedIdText.
 */
#include "catalogs/admin/TListPair.h"

#include "platform/ui/GuardedSlot.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {

// Lines hold an index into the collection; they are drawn as the item's name.
class ItemNameDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the owner's vector, not a copy, so lines added by a later Load find their
    // names without a new delegate. The vector object must stay at its address as long as lines
    // are drawn.
    ItemNameDelegate(const QVector<TLBItem>* items, QObject* parent)
        : QStyledItemDelegate(parent), m_items(items) {}
    QString displayText(const QVariant& value, const QLocale&) const override {
        // A text that is no number, or an index outside the vector, is drawn as an empty string
        // instead of reaching at().
        bool ok = false;
        const int i = value.toString().toInt(&ok);
        return ok && i >= 0 && i < m_items->size() ? m_items->at(i).Name : QString();
    }

private:
    const QVector<TLBItem>* m_items;
};

QListWidget* makeBox(QWidget* parent, const QString& name) {
    auto* box = new QListWidget(parent);
    box->setObjectName(name);
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box->setDragEnabled(true);
    box->setAcceptDrops(true);
    box->setDragDropMode(QAbstractItemView::DragDrop);
    box->setDefaultDropAction(Qt::CopyAction);
    return box;
}

} // namespace

TListPair::TListPair(QWidget* parent) : QWidget(parent) {
    AFListBox = makeBox(this, QStringLiteral("AFListBox"));
    SFListBox = makeBox(this, QStringLiteral("SFListBox"));
    for (QListWidget* box : {AFListBox, SFListBox}) {
        box->setItemDelegate(new ItemNameDelegate(&m_items, box));
        // Drag and drop events of an item view arrive at its viewport, so a filter on the box
        // alone would miss them.
        box->viewport()->installEventFilter(this);
        box->installEventFilter(this);
        // The whole selection of the box moves, not just the line that was double-clicked.
        connectGuarded(box, &QListWidget::itemDoubleClicked, this, [this, box] {
            MoveSelectedItems(box, box == AFListBox ? SFListBox : AFListBox);
            UpdateButtons();
        });
    }
    auto button = [this](const QString& text, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        return b;
    };
    btnAdd = button(QStringLiteral(">"), QStringLiteral("btnAdd"));
    btnRemove = button(QStringLiteral("<"), QStringLiteral("btnRemove"));
    btnAddAll = button(QStringLiteral(">>"), QStringLiteral("btnAddAll"));
    btnRemoveAll = button(QStringLiteral("<<"), QStringLiteral("btnRemoveAll"));
    connectGuarded(btnAdd, &QToolButton::clicked, this, [this] {
        MoveSelectedItems(AFListBox, SFListBox);
        UpdateButtons();
    });
    connectGuarded(btnRemove, &QToolButton::clicked, this, [this] {
        MoveSelectedItems(SFListBox, AFListBox);
        UpdateButtons();
    });
    connectGuarded(btnAddAll, &QToolButton::clicked, this, [this] {
        MoveAllItems(AFListBox, SFListBox);
        UpdateButtons();
    });
    connectGuarded(btnRemoveAll, &QToolButton::clicked, this, [this] {
        MoveAllItems(SFListBox, AFListBox);
        UpdateButtons();
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QToolButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll})
        middle->addWidget(b);
    middle->addStretch(1);
    layout->addWidget(AFListBox, 0, 0);
    layout->addLayout(middle, 0, 1);
    layout->addWidget(SFListBox, 0, 2);
    UpdateButtons();
}

TListPair::~TListPair() = default;

void TListPair::Load(const QVector<TLBItem>& members, const QVector<TLBItem>& candidates) {
    AFListBox->clear();
    SFListBox->clear();
    m_items.clear();
    for (const TLBItem& m : members) {
        m_items.append(m);
        // The index is taken right after the append, so it is the position of the item just added.
        // Members with ids 3 and 7 become lines "0" and "1".
        SFListBox->addItem(QString::number(m_items.size() - 1));
    }
    for (const TLBItem& c : candidates) {
        // The search covers everything accepted so far, so a candidate whose id repeats an earlier
        // candidate is dropped as well. With members 3, 7 and candidates 3, 5, 7, 9, the vector
        // holds 3, 7, 5, 9 and the "all" box gets lines "2" and "3".
        const bool member =
            std::any_of(m_items.cbegin(), m_items.cend(), [&](const TLBItem& i) { return i.ID == c.ID; });
        if (member)
            continue;
        m_items.append(c);
        AFListBox->addItem(QString::number(m_items.size() - 1));
    }
    UpdateButtons();
}

const TLBItem& TListPair::itemOf(int line, const QListWidget* box) const {
    // Works for either box because both index the same vector. The line must exist in the box:
    // item() gives null for a row out of range.
    return m_items.at(box->item(line)->text().toInt());
}

QString TListPair::SelectedIdText() const {
    QString text = QStringLiteral(",");
    for (int i = 0; i < SFListBox->count(); ++i)
        text += QString::number(itemOf(i, SFListBox).ID) + QLatin1Char(',');
    return text;
}

void TListPair::UpdateButtons() {
    // The line count decides, not the selection: a click with nothing selected still has an
    // effect, as MoveSelectedItems then selects the last line.
    btnAdd->setEnabled(AFListBox->count() > 0);
    btnAddAll->setEnabled(AFListBox->count() > 0);
    btnRemove->setEnabled(SFListBox->count() > 0);
    btnRemoveAll->setEnabled(SFListBox->count() > 0);
}

bool TListPair::eventFilter(QObject* watched, QEvent* event) {
    QListWidget* target = nullptr;
    for (QListWidget* box : {AFListBox, SFListBox})
        if (watched == box || watched == box->viewport())
            target = box;
    if (!target)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events derive from QDropEvent, so one cast serves both cases.
        auto* e = static_cast<QDropEvent*>(event);
        // The source is null when the drag comes from another application, and the cast then fails
        // too. Dragging within one box is refused.
        if (qobject_cast<QListWidget*>(e->source()) && e->source() != target) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        MoveDroppedItems(target, e->source());
        UpdateButtons();
        // The lines have already been moved by hand. An item view deletes its selected rows after
        // a drag that ends as a move, which would take the newly selected neighbours too, so the
        // drop is reported as a copy.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void MoveSelectedItems(QListWidget* source, QListWidget* target) {
    bool moved = false;
    // Going from the end, a removal shifts just the lines already visited, so the neighbour
    // selected below is not met again by this loop.
    for (int i = source->count() - 1; i >= 0; --i) {
        QListWidgetItem* line = source->item(i);
        if (!line->isSelected())
            continue;
        target->addItem(line->text());
        delete source->takeItem(i);
        moved = true;
        // With lines a, b, c, d and b, c selected, c goes first and d is selected at index 2, then
        // b goes and d is at index 1. The source keeps a, d with d selected; the target receives
        // c, b. If the last line was taken, nothing follows it and nothing is selected here.
        if (i < source->count())
            source->item(i)->setSelected(true);
    }
    if (!moved && source->count() > 0)
        source->item(source->count() - 1)->setSelected(true);
}

void MoveAllItems(QListWidget* source, QListWidget* target) {
    for (int i = source->count() - 1; i >= 0; --i) {
        // The text is copied before the line is deleted; takeItem hands ownership to the caller,
        // hence the delete.
        target->addItem(source->item(i)->text());
        delete source->takeItem(i);
    }
}

void MoveDroppedItems(QListWidget* target, QObject* source) {
    auto* from = qobject_cast<QListWidget*>(source);
    if (from && target && from != target)
        MoveSelectedItems(from, target);
}

#include "moc_TListPair.cpp"
