/*
 * Lets the user show and hide grid columns by editing their widths: a width of one pixel is the
 * only mark of a hidden column, so no separate list is kept. ShowCardProp fills the check list
 * from the grid, runs the dialog and writes widths back only on OK. The placement is saved on
 * destruction, after a cancel as well.
 */
#include "accounts/TCardProp.h"

#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/grid/StringGrid.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString CardPropKey() {
    return RegKeyPath() + QStringLiteral("\\TCardProp");
}

// A hidden column keeps one pixel so that its merges stay whole; a shown one gets this back.
constexpr int CardPropShownWidth = 64;

} // namespace

TCardProp::TCardProp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CardProp"));
    setWindowTitle(QStringLiteral("Настройка колонок"));
    setMinimumSize(400, 250);
    resize(400, 320);
    auto* layout = new QVBoxLayout(this);
    clbCols = new QListWidget(this);
    clbCols->setObjectName(QStringLiteral("clbCols"));
    layout->addWidget(clbCols, 1);
    const OkCancelRow row = OkCancelRow::add(this, layout);
    btnOk = row.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = row.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
}

TCardProp::~TCardProp() {
    try {
        SaveFormPlacement(this, CardPropKey());
    } catch (const std::exception&) {
        // The dialog closes whether or not its placement could be kept.
    }
}

void TCardProp::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; only the first showing restores the placement, so a
    // later one keeps where the user moved it.
    if (!m_placed) {
        m_placed = true;
        LoadFormPlacement(this, CardPropKey());
    }
    QDialog::showEvent(event);
}

QString TCardProp::columnText(const StringGrid& grid, int col) {
    QStringList parts;
    for (int row = 0; row < grid.fixedRows(); ++row) {
        // Under a merged "Расход" over "Сумма" and "Валюта", the first column reads "Расход/Сумма"
        // and the second just "Валюта".
        if (!grid.isBaseCell(col, row))
            continue;
        if (const QString text = grid.cell(col, row); !text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char('/'));
}

bool ShowCardProp(StringGrid& grid, const QString& caption) {
    TCardProp dlg(QApplication::activeWindow());
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    for (int col = 1; col < grid.colCount(); ++col) {
        auto* item = new QListWidgetItem(TCardProp::columnText(grid, col), dlg.clbCols);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid.colWidth(col) > 1 ? Qt::Checked : Qt::Unchecked);
    }
    if (runModal(dlg) != QDialog::Accepted)
        return false;
    for (int col = 1; col < grid.colCount(); ++col) {
        // Items start at column 1, hence the shift by one. A ticked column that was already wider
        // than one pixel keeps its width.
        if (dlg.clbCols->item(col - 1)->checkState() != Qt::Checked)
            grid.setColWidth(col, 1);
        else if (grid.colWidth(col) <= 1)
            grid.setColWidth(col, CardPropShownWidth);
    }
    return true;
}

#include "moc_TCardProp.cpp"
