/*
 * Supplies the movement frames and choice forms with what they share: small widget makers, the
 * tree's columns and drawing hooks, the archive frame's set-up, node lookup and the storing of
 * layouts. buildColumns has to run before keysOf, locate or a restored layout, since these work on
 * the columns it adds, the hidden key columns among them. The functions keep no state of their
 * own; they act on the tree, splitter or frame passed in. Layouts are kept under two keys, one for
 * the tree and one for the frame on its form.
 */
#include "costing/movement/MovFrameParts.h"

#include "archive/frame/TfArc.h"
#include "catalogs/admin/TfObjList.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/grid/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::TreeList;
using ravel::TreeListNode;
using ravel::Value;

namespace movframe {

namespace {

const QString treeHeightValue = QStringLiteral("dxDBTreeList1Height");
const QString treeLayoutValue = QStringLiteral("Layout");
const QString figuresFormat = QStringLiteral("0.00");

// Joins the user's path, the form's object name and the frame's class, as in
// path\FormName\FrameClass, so the same frame keeps a separate height on each form. Two frames of
// one class on one form would share it. Answers an empty string without a form, and the callers
// then skip the height.
QString heightKeyOf(const QWidget& frame) {
    QWidget* form = OwnerForm(frame.parentWidget());
    if (!form)
        return QString();
    return RegKeyPath() + QLatin1Char('\\') + form->objectName() + QLatin1Char('\\') +
           QString::fromLatin1(frame.metaObject()->className());
}

// Adds a numeric column and answers its index. The field decides the format: those listed in
// moneyFields get the money shape, the rest "0.00".
int addFigure(TreeList& tree, int band, const QString& caption, const QString& field, int width = 70) {
    ravel::TreeListColumn c;
    c.caption = caption;
    c.fieldName = field;
    c.band = band;
    c.width = width;
    c.displayFormat =
        moneyFields().contains(field) ? QString(ravel::DisplayFormat::MoneyShape) : figuresFormat;
    return tree.addColumn(c);
}

} // namespace

QDateEdit* newDateEdit(QWidget* parent, const char* name) {
    auto* e = new ravel::DateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
}

QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton* newButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Gives four quantity fields, or seven with reserves. TotalSumRez belongs here despite its name:
// its column "Выдано" stands among the reserve's quantities and is not formatted as money.
QStringList figureFields(bool reserves) {
    using namespace movfield;
    QStringList out{TotalAmountOld, TotalAmountIn, TotalAmountOut, TotalAmount};
    if (reserves)
        out << TotalAmountRez << TotalSumRez << AmountDelta;
    return out;
}

// Serves addFigure as the test for the money format. A field listed here must stay out of
// figureFields, or a host's format would replace that of money.
QStringList moneyFields() {
    using namespace movfield;
    return {TotalSumOld, TotalSumIn, TotalSumOut, TotalSum, AvgPrice};
}

// Call it once on a new tree, as each call adds the bands and columns again. The reserves flag
// must agree with the one given to figureFields, which names reserve columns that exist only here.
void buildColumns(TreeList& tree, const MovTreeFields& fields, bool reserves) {
    using namespace movfield;
    const int name = tree.addBand(QStringLiteral("Название"));
    tree.addColumn(QStringLiteral("Название"), Name, name, 250);
    const int units = tree.addBand(QStringLiteral(" "));
    tree.addColumn(QStringLiteral("Ед. измерения"), MeasureName, units, 80);
    tree.addColumn(QStringLiteral("Валюта"), CurrencyName, units, 60);
    const int opening = tree.addBand(QStringLiteral("Входящее состояние"));
    addFigure(tree, opening, QStringLiteral("Кол-во"), TotalAmountOld);
    addFigure(tree, opening, QStringLiteral("Сумма"), TotalSumOld);
    const int out = tree.addBand(QStringLiteral("Расход"));
    addFigure(tree, out, QStringLiteral("Кол-во"), TotalAmountOut);
    addFigure(tree, out, QStringLiteral("Сумма"), TotalSumOut);
    const int in = tree.addBand(QStringLiteral("Приход"));
    addFigure(tree, in, QStringLiteral("Кол-во"), TotalAmountIn);
    addFigure(tree, in, QStringLiteral("Сумма"), TotalSumIn);
    const int closing = tree.addBand(QStringLiteral("Исходящее состояние"));
    addFigure(tree, closing, QStringLiteral("Кол-во"), TotalAmount);
    // The index is kept for the sort at the end.
    const int closingSum = addFigure(tree, closing, QStringLiteral("Сумма"), TotalSum);
    addFigure(tree, closing, QStringLiteral("Сред. цена"), AvgPrice);
    // Stays -1 without the reserve band, which later leaves out the red warning.
    int delta = -1;
    if (reserves) {
        const int rez = tree.addBand(QStringLiteral("Резерв"));
        addFigure(tree, rez, QStringLiteral("Кол-во"), TotalAmountRez);
        addFigure(tree, rez, QStringLiteral("Выдано"), TotalSumRez);
        addFigure(tree, rez, QStringLiteral("Осталось"), DeltaRez);
        delta = addFigure(tree, rez, QStringLiteral("Разница"), AmountDelta);
    }
    // Nodes are read by column, so the key fields need columns even though the user never sees
    // them: the picture hook, keysOf and locate take the ware and category from there.
    for (const QString& hidden : {fields.category, fields.ware, fields.parent}) {
        ravel::TreeListColumn c;
        c.caption = hidden;
        c.fieldName = hidden;
        c.visible = false;
        tree.addColumn(c);
    }
    // Looked up once the hidden columns exist.
    const int wareCol = tree.columnByField(fields.ware);
    const QIcon wareIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon categoryIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    // A node without a ware is a category. The hook outlives this function, so it captures the
    // index and both icons by value.
    tree.setRowPictureHook(
        [=](const TreeListNode* n) { return n->value(wareCol).isNull() ? categoryIcon : wareIcon; });
    if (delta >= 0) {
        // The column argument is ignored, so a warning in the difference colours each cell of the
        // row and not just its own.
        tree.setCellLookHook(
            [delta](const TreeListNode* n, int, ravel::TreeListTarget, ravel::TreeListCellLook& l) {
                if (MovRules::warns(n->value(delta)))
                    l.background = QColor(255, 0, 0);
            });
    }
    tree.view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.sortBy(closingSum, Qt::AscendingOrder);
}

// Cuts the archive frame down to what suits its place under the tree; with one warehouse it offers
// deleting and correcting as well.
void setUpArchive(TfArc& arc, bool oneWarehouse) {
    const TfArc::Actions& a = arc.actions();
    if (oneWarehouse)
        a.aWHRep->setVisible(false);
    arc.setDatePanelVisible(false);
    a.aBuffDel->setVisible(false);
    // Hides the editing actions as a group before the wanted ones are shown one by one. In the
    // reverse order this call could hide them again.
    arc.HideEditActions();
    a.aNewCopyOper2->setVisible(true);
    a.aBuffAdd->setVisible(true);
    if (oneWarehouse) {
        a.aDelete->setVisible(true);
        a.aNewCor->setVisible(true);
    }
    arc.setToolBarVisible(false);
    arc.setToolBar2Visible(false);
    // The key had no separator between the user's path and the frame's name, which wrote the layout beside
    // the user's key instead of under it.
    arc.SetLayoutKey(RegKeyPath() + QStringLiteral("\\fArc1\\grdList1"));
    // Follows SetLayoutKey, so that the layout is read from the key just given.
    arc.LoadGridLayout();
}

// Without a node it answers default keys, so callers may pass the tree's current node without a
// check.
MovNodeKeys keysOf(const TreeList& tree, const TreeListNode* node, const MovTreeFields& fields) {
    if (!node)
        return {};
    return MovNodeKeys::of(node->value(tree.columnByField(fields.ware)),
                           node->value(tree.columnByField(fields.category)));
}

// The old selection is cleared first, so after a failed search no earlier row stays marked as if
// it were the one found.
TreeListNode* locate(TreeList& tree, const MovNodeKeys& keys, const MovTreeFields& fields) {
    const int wareCol = tree.columnByField(fields.ware);
    const int ctgCol = tree.columnByField(fields.category);
    tree.view()->clearSelection();
    TreeListNode* found = tree.findNode(
        [&](const TreeListNode* n) { return keys.matches(n->value(wareCol), n->value(ctgCol)); });
    if (found) {
        tree.setCurrentNode(found);
        found->setSelected(true);
    } else {
        tree.view()->setCurrentItem(nullptr);
    }
    return found;
}

// Restores what saveLayout wrote; keys and values that are not there are passed over. Both parts
// share one try, so an exception over the tree's layout also leaves the height at its default.
void loadLayout(TreeList& tree, QSplitter& splitter, const QWidget& frame, const QString& treeKey) {
    try {
        ravel::RegistryKey key;
        if (key.openKey(treeKey, false) && key.valueExists(treeLayoutValue))
            tree.restoreLayout(key.readString(treeLayoutValue).toUtf8());
        const QString heightKey = heightKeyOf(frame);
        ravel::RegistryKey h;
        if (!heightKey.isEmpty() && h.openKey(heightKey, false) && h.valueExists(treeHeightValue)) {
            const int height = static_cast<int>(h.readInteger(treeHeightValue));
            // The second pane gets the rest of 500 but at least 100: a height of 350 gives 350 and
            // 150, one of 450 gives 450 and 100. QSplitter scales these to its real size, so they
            // act as proportions.
            splitter.setSizes({height, qMax(100, 500 - height)});
        }
    } catch (...) {
        // A layout that cannot be read leaves the default.
    }
}

void saveLayout(const TreeList& tree, const QSplitter& splitter, const QWidget& frame,
                const QString& treeKey) {
    try {
        ravel::RegistryKey key(treeKey, true);
        // The layout is stored as a string and turned back with toUtf8 in loadLayout, which works
        // only as long as saveLayout yields UTF-8 text.
        key.writeString(treeLayoutValue, QString::fromUtf8(tree.saveLayout()));
        key.closeKey();
        const QString heightKey = heightKeyOf(frame);
        if (!heightKey.isEmpty()) {
            ravel::RegistryKey h(heightKey, true);
            // The height is that of the splitter's first pane, with 0 if it has no panes, so the
            // tree must stay in the first one.
            h.writeInteger(treeHeightValue, splitter.sizes().value(0));
            h.closeKey();
        }
    } catch (...) {
        // The layout is a convenience: a store that cannot be written costs nothing else.
    }
}

// The box's layout makes the box the parent of content, whatever parent it was created with, so
// the box then owns it.
QGroupBox* newGroup(QWidget* parent, const char* name, const QString& caption, QWidget* content) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(content);
    return box;
}

Value idsOf(const TfObjList* list, int kind) {
    Value ids;
    if (list)
        list->GetIDList(kind, ids);
    return ids;
}

} // namespace movframe
