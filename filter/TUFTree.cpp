/*
 * Shows a universe's objects and their properties as a sorted tree and reports the current item
 * and double clicks through signals. Init loads the objects into a task owned by the widget,
 * SetBusiness adds the extra-data names that go with a business, and both end in Rebuild, which
 * has fillLevel turn the task into nodes. The nodes hold bare pointers into that task, so they
 * must be gone before it is replaced or destroyed. When loading throws, the tree is rebuilt from
 * what the task holds by then and the exception goes on to the caller.
 */
#include "filter/TUFTree.h"

#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using ravel::connectGuarded;
using ravel::Value;

namespace {

constexpr int ufTreeItemRole = Qt::UserRole;
constexpr int ufTreeIsGroupRole = Qt::UserRole + 1;

// Null for no node and for a group node, which stores a zero pointer. The address is read back as
// TUFDBObj, so it must also have been stored as TUFDBObj: a cast from an integer makes no
// adjustment between base and derived class.
const TUFDBObj* ufTreeItemOf(const QTreeWidgetItem* node) {
    return node ? reinterpret_cast<const TUFDBObj*>(node->data(0, ufTreeItemRole).value<quintptr>())
                : nullptr;
}

// Null matches only null, so a root's missing parent is never compared as a number.
bool ufTreeSameRel(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

// Texts compared without regard to case, a run of digits by its number, so that "Доп. число 2" comes
// before "Доп. число 10".
bool ufTreeTextLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros are skipped but the last digit is kept, so "007" compares as "7" and
            // "000" as "0".
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            const QStringView na = QStringView(a).mid(si, ei - si);
            const QStringView nb = QStringView(b).mid(sj, ej - sj);
            // Without leading zeros the longer run is the larger number: "2" against "10" gives 1
            // < 2, hence less. As nothing is converted to an integer, long runs cannot overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (const int c = na.compare(nb); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (const int c = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
            c != 0)
            return c < 0;
        ++i;
        ++j;
    }
    // One text is used up here, and the one with less left comes first: "ab" before "abc" (0 < 1).
    // "a07" and "a7" both end with nothing left and count as equal, so the stable sort keeps their
    // order.
    return a.size() - i < b.size() - j;
}

// Siblings by their texts.
void ufTreeSort(QTreeWidgetItem* parent) {
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return ufTreeTextLess(a->text(0), b->text(0));
                     });
    parent->addChildren(children);
    for (QTreeWidgetItem* c : children)
        ufTreeSort(c);
}

} // namespace

TUFTree::TUFTree(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TBar = new QToolBar(this);
    TBar->setObjectName(QStringLiteral("TBar"));
    TBar->addAction(QString())->setEnabled(false);
    ObjView = new QTreeWidget(this);
    ObjView->setObjectName(QStringLiteral("ObjView"));
    ObjView->setHeaderHidden(true);
    ObjView->setRootIsDecorated(false);
    ObjView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ObjView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ObjView->setDragEnabled(true);
    ObjView->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(TBar);
    layout->addWidget(ObjView);
    connect(ObjView, &QTreeWidget::currentItemChanged, this, [this] { Q_EMIT SelectionChanged(); });
    connect(ObjView, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT NodeActivated(); });
    connectGuarded(ObjView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { updateImage(n); });
    connectGuarded(ObjView, &QTreeWidget::itemCollapsed, this,
                   [this](QTreeWidgetItem* n) { updateImage(n); });
}

TUFTree::~TUFTree() {
    // The nodes point into the task: they go first. Their going is no change of selection: the owner told
    // of it would be half destroyed already.
    ObjView->disconnect(this);
    // Members are destroyed before the QWidget base deletes its child widgets, so without this the
    // nodes would outlive the task.
    ObjView->clear();
}

void TUFTree::Init(ravel::ServerConnection& connection, int id_univ, const Value& business) {
    m_connection = &connection;
    // Must precede the new task, since assigning it destroys the objects the old nodes point to.
    ObjView->clear();
    m_task = std::make_unique<TTaskMasterClass>(&connection);
    try {
        LoadFilterObjects(connection, id_univ, *m_task);
        SetBusiness(business, true);
    } catch (...) {
        Rebuild();
        throw;
    }
    Rebuild();
}

// A null business never counts as another one, so it takes effect only when forced. Before Init
// there is no task: the business is just remembered and the tree stays empty.
void TUFTree::SetBusiness(const Value& business, bool force) {
    const bool other = !business.isNull() && (m_business.isNull() || business.toInt() != m_business.toInt());
    if (!other && !force)
        return;
    m_business = business;
    if (m_task && m_connection) {
        try {
            LoadExtDataNames(business, *m_connection, *m_task);
        } catch (...) {
            Rebuild();
            throw;
        }
    }
    Rebuild();
}

// Without a node the whole tree is made anew, otherwise only what lies under the node. Painting is
// switched back on along both the normal and the throwing path, or the view would stay frozen.
void TUFTree::Rebuild(QTreeWidgetItem* node) {
    ObjView->setUpdatesEnabled(false);
    if (!node)
        ObjView->clear();
    try {
        fillLevel(node);
    } catch (...) {
        if (ObjView->topLevelItemCount() > 0)
            ObjView->topLevelItem(0)->setExpanded(true);
        ObjView->setUpdatesEnabled(true);
        throw;
    }
    // Expanding has to follow fillLevel, whose sorting takes the items out and puts them back, and
    // also decides which one is first.
    if (ObjView->topLevelItemCount() > 0)
        ObjView->topLevelItem(0)->setExpanded(true);
    ObjView->setUpdatesEnabled(true);
}

void TUFTree::fillLevel(QTreeWidgetItem* node) {
    if (!m_task)
        return;
    if (node && !ufTreeItemOf(node))
        return; // a group holds properties only
    const TObjData* parentObj = node ? ufTreeItemOf(node)->relation() : nullptr;
    // A null relation selects the objects without a parent, that is, the top level.
    const Value parentRel = parentObj ? parentObj->ID_Rel : Value();
    if (node)
        qDeleteAll(node->takeChildren());
    auto makeNode = [this](QTreeWidgetItem* under, const QString& text, const TUFDBObj* item, bool group) {
        auto* n = new QTreeWidgetItem(under);
        n->setText(0, text);
        n->setData(0, ufTreeItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        n->setData(0, ufTreeIsGroupRole, group);
        updateImage(n);
        return n;
    };
    // Adds the objects whose parent relation is rel, and under each its child objects and then its
    // properties. A branch ends where no object names the current ID_Rel as its parent.
    std::function<void(QTreeWidgetItem*, const Value&)> fill = [&](QTreeWidgetItem* under, const Value& rel) {
        for (TObjData* o : m_task->Objects) {
            if (!ufTreeSameRel(o->id_RelParent, rel))
                continue;
            QTreeWidgetItem* objNode = makeNode(nullptr, o->Name, static_cast<const TUFDBObj*>(o), false);
            if (under)
                under->addChild(objNode);
            else
                ObjView->addTopLevelItem(objNode);
            fill(objNode, o->ID_Rel);
            for (TPropData* p : o->PropList) {
                // A property that needs an alias is left out unless it is marked as shown.
                if (p->NeedAlias && !p->Shown)
                    continue;
                QTreeWidgetItem* at = objNode;
                if (p->Group) {
                    at = nullptr;
                    // Properties whose groups have the same name share one node within their
                    // object. The group flag is checked as well, so that a child object or
                    // property with the same text is not taken for the group.
                    for (int i = 0; i < objNode->childCount() && !at; ++i)
                        if (objNode->child(i)->data(0, ufTreeIsGroupRole).toBool() &&
                            objNode->child(i)->text(0) == p->Group->Name)
                            at = objNode->child(i);
                    if (!at)
                        at = makeNode(objNode, p->Group->Name, nullptr, true);
                }
                makeNode(at, p->Name, static_cast<const TUFDBObj*>(p), false);
            }
        }
    };
    // Sorting from a destructor makes it run however fill ends, so a partly filled tree is in
    // order too. It covers the whole tree, not just the refilled node.
    struct Sorter {
        QTreeWidget* view;
        ~Sorter() {
            QTreeWidgetItem* root = view->invisibleRootItem();
            ufTreeSort(root);
        }
    } sorter{ObjView};
    fill(node, parentRel);
}

void TUFTree::updateImage(QTreeWidgetItem* node) {
    // A group has no item, so the cast yields null and it gets a folder icon like an object.
    const bool property = dynamic_cast<const TPropData*>(ufTreeItemOf(node)) != nullptr;
    QStyle* style = ObjView->style();
    if (property)
        node->setIcon(0, style->standardIcon(QStyle::SP_FileIcon));
    else
        node->setIcon(
            0, style->standardIcon(node->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

// Null when nothing is current or a group is. The pointer belongs to the task and is good only
// until the next Init.
const TUFDBObj* TUFTree::SelectedItem() const {
    return ufTreeItemOf(ObjView->currentItem());
}

// Searches all nodes in tree order. As groups store null, a null item finds the first group, if
// there is one.
QTreeWidgetItem* TUFTree::NodeOf(const TUFDBObj* item) const {
    for (QTreeWidgetItemIterator it(ObjView); *it; ++it)
        if (ufTreeItemOf(*it) == item)
            return *it;
    return nullptr;
}
