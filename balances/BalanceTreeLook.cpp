/*
 * Gives a balance tree its colours, amount texts and pictures through two hooks that fetch the
 * node's row anew at each call, so nothing is cached here. The cell hook asks BalanceRules for the
 * row's look, turns it into colours and then writes the text of the amount columns; the picture
 * hook goes by the row's article code and ids. The hooks keep the tree's address and copies of
 * both callbacks, so whatever the callbacks capture must live as long as the hooks are in use.
 */
#include "balances/BalanceTreeLook.h"

#include "balances/model/BalanceRules.h"
#include "platform/ui/grid/TreeList.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

using namespace ravel;

namespace {

// The colours the balance has always used.
const QColor CheckZeroColour(0x00, 0xD7, 0xD7);
const QColor CheckFaultColour(0xFF, 0x00, 0x00);
const QColor TopColour(0xE4, 0xE2, 0xE0);
const QColor InfoColour(0xFF, 0xFF, 0xE1);

bool given(const Value& v) {
    return !v.isNull() && !v.isUnassigned();
}

// The first match wins, so the order is the rule: a row that carries both `ca` and `acc` gets the
// file picture, not the drive. Check and separator rows get an empty icon before any id is looked
// at.
QIcon balancePicture(const BalanceRow& r, bool expanded) {
    QStyle* s = QApplication::style();
    if (r.ord == balcode::Check || r.ord == balcode::Separator)
        return {};
    if (BalanceRules::isGroup(r))
        return s->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    if (given(r.ca))
        return s->standardIcon(QStyle::SP_FileIcon);
    if (given(r.acc))
        return s->standardIcon(QStyle::SP_DriveHDIcon);
    if (given(r.wh))
        return s->standardIcon(QStyle::SP_DriveFDIcon);
    if (given(r.mn))
        return s->standardIcon(QStyle::SP_ComputerIcon);
    return s->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
}

} // namespace

void BalanceTreeLook::install(TreeList& tree, RowOf rowOf, std::function<bool()> precise) {
    TreeList* list = &tree;
    tree.setCellLookHook([list, rowOf, precise](const TreeListNode* node, int col, TreeListTarget target,
                                                TreeListCellLook& look) {
        const BalanceRow r = rowOf(node);
        const bool top = node->parent() == nullptr;
        const bool print = target == TreeListTarget::Print;
        look.bold = BalanceRules::isGroup(r) || top;
        switch (BalanceRules::look(r, top, print)) {
        case BalanceLook::Plain:
            break;
        case BalanceLook::Top:
            // Left out on paper, and on a selected row so that the selection's own colour stays
            // visible.
            if (!print && !node->isSelected())
                look.background = TopColour;
            break;
        case BalanceLook::Highlighted:
            look.background = InfoColour;
            look.foreground = Qt::black;
            break;
        case BalanceLook::CheckZero:
            look.background = CheckZeroColour;
            break;
        case BalanceLook::CheckFault:
            look.background = CheckFaultColour;
            break;
        case BalanceLook::Separator:
            look.background = QApplication::palette().color(QPalette::Base);
            look.blank = true;
            // Leaves before the amounts are written, or a separator would be given text again
            // after being blanked.
            return;
        }
        const QString field = list->column(col).fieldName;
        if (field.compare(QLatin1String("OperSummSysCur"), Qt::CaseInsensitive) == 0) {
            look.hasText = true;
            // `precise` may be empty, which means the usual format. Its answer is not stored, so a
            // switch shows at the next repaint.
            const QString fmt = QString::fromLatin1(precise && precise() ? BalanceRules::PreciseFormat
                                                                         : BalanceRules::AmountFormat);
            look.text = BalanceRules::amountText(r.sum, fmt, r.ord);
        } else if (field.compare(QLatin1String("Delta"), Qt::CaseInsensitive) == 0 ||
                   field.compare(QLatin1String("OperSummSysCurOLD"), Qt::CaseInsensitive) == 0) {
            look.hasText = true;
            look.text = BalanceRules::amountText(
                field.compare(QLatin1String("Delta"), Qt::CaseInsensitive) == 0 ? r.delta : r.old,
                QString::fromLatin1(BalanceRules::AmountFormat), r.ord);
        }
    });
    tree.setRowPictureHook(
        [rowOf](const TreeListNode* node) { return balancePicture(rowOf(node), node->isExpanded()); });
}
