/*
 * Keeps the columns and currencies of a string-grid report and stores the column layout under a
 * settings key. Columns owns the column objects, while VisibleColumns holds plain pointers to the
 * visible ones in ColNum order. Only SortColumns fills that second list, so it has to run after a
 * change of ColNum or Visible; adding, loading and saving do so themselves.
 */
#include "core/grid/TGridDate.h"

#include "platform/settings/UserStore.h"
#include "platform/ui/grid/StringGrid.h"

#include <algorithm>

using namespace ravel;

namespace {

// A leading column's width is stored as "Column_0"; an ordinary column named SUM uses
// "Column_SUMColNum", "Column_SUMVisible" and "Column_SUMWidth". Columns of the same name
// therefore share their stored values.
const QString kDateColumn = QStringLiteral("Column_");
const QString kDateColNum = QStringLiteral("ColNum");
const QString kDateVisible = QStringLiteral("Visible");
const QString kDateWidth = QStringLiteral("Width");

} // namespace

TColObj* TGridDate::AddColumn(int colNum, const QString& caption, const QString& name, bool visible) {
    auto col = std::make_unique<TColObj>();
    col->ColNum = colNum == -1 ? static_cast<int>(Columns.size()) + 1 : colNum;
    col->Caption = caption;
    col->Name = name;
    col->Visible = visible;
    col->Owner = this;
    Columns.push_back(std::move(col));
    // Taken before sorting, which moves the owning pointers but not the objects, so the result
    // stays valid.
    TColObj* added = Columns.back().get();
    SortColumns();
    return added;
}

TCur_obj* TGridDate::AddCurrency(qint64 id, const QString& name, Currency s1, Currency s2, Currency sumIn,
                                 Currency sumOut) {
    auto cur = std::make_unique<TCur_obj>();
    cur->ID = id;
    cur->Name = name;
    cur->S1 = s1;
    cur->S2 = s2;
    cur->SumIN = sumIn;
    cur->SumOUT = sumOut;
    Currencies.push_back(std::move(cur));
    return Currencies.back().get();
}

void TGridDate::Clear() {
    // These pointers refer to objects owned by Columns, so they go first.
    VisibleColumns.clear();
    Columns.clear();
    ClearCurrencies();
}

void TGridDate::ClearCurrencies() {
    Currencies.clear();
}

void TGridDate::DetachColumns() {
    // Until a column is bound again, loading and saving skip its width.
    for (const auto& c : Columns)
        c->GridColumn = -1;
}

int TGridDate::ColumnCount() const {
    // Leading columns are not counted: 2 visible columns and 3 currencies give 8.
    return VisibleColumnCount() + 2 * CurrencyCount();
}

int TGridDate::CurrencyColIndex(qint64 id, bool first) const {
    for (int k = CurrencyCount() - 1; k >= 0; --k) {
        if (Currencies[static_cast<size_t>(k)]->ID == id)
            return LastLeadCol + 2 * k + (first ? 1 : 2);
    }
    return -1;
}

bool TGridDate::IsColumnVisible(const QString& name) const {
    const QString wanted = name.toUpper();
    for (const auto& c : Columns) {
        if (c->Name.toUpper() == wanted)
            return c->Visible;
    }
    return false;
}

void TGridDate::SortColumns() {
    // Columns with equal numbers keep their present order.
    std::stable_sort(Columns.begin(), Columns.end(),
                     [](const auto& a, const auto& b) { return a->ColNum < b->ColNum; });
    VisibleColumns.clear();
    for (const auto& c : Columns) {
        if (c->Visible)
            VisibleColumns.append(c.get());
    }
}

bool TGridDate::LoadLayout(const QString& keyPath) {
    bool ok = true;
    try {
        RegistryKey key(keyPath, true);
        if (Grid) {
            for (int i = 0; i <= LastLeadCol && i < Grid->colCount(); ++i) {
                const QString name = kDateColumn + QString::number(i);
                // Leading columns are counted after the grid's fixed ones, whereas GridColumn
                // below is used as a grid index directly.
                if (key.valueExists(name))
                    Grid->setColWidth(Grid->fixedCols() + i, static_cast<int>(key.readInteger(name)));
            }
        }
        for (const auto& c : Columns) {
            const QString base = kDateColumn + c->Name;
            // A value that was not stored leaves the column as it is.
            if (key.valueExists(base + kDateColNum))
                c->ColNum = static_cast<int>(key.readInteger(base + kDateColNum));
            if (key.valueExists(base + kDateVisible))
                c->Visible = key.readBool(base + kDateVisible);
            if (c->Visible && Grid && c->GridColumn >= 0 && key.valueExists(base + kDateWidth))
                Grid->setColWidth(c->GridColumn, static_cast<int>(key.readInteger(base + kDateWidth)));
        }
    } catch (const std::exception&) {
        // What was read before the error stays in force, and the sort below takes it in.
        ok = false;
    }
    SortColumns();
    return ok;
}

void TGridDate::SaveLayout(const QString& keyPath) {
    try {
        RegistryKey key(keyPath, true);
        if (Grid) {
            for (int i = 0; i <= LastLeadCol && i < Grid->colCount(); ++i)
                key.writeInteger(kDateColumn + QString::number(i), Grid->colWidth(Grid->fixedCols() + i));
        }
        for (const auto& c : Columns) {
            const QString base = kDateColumn + c->Name;
            // An unbound column writes no width, so one stored earlier remains.
            if (Grid && c->GridColumn >= 0)
                key.writeInteger(base + kDateWidth, Grid->colWidth(c->GridColumn));
            key.writeInteger(base + kDateColNum, c->ColNum);
            key.writeBool(base + kDateVisible, c->Visible);
        }
        key.closeKey();
    } catch (const std::exception&) {
    }
    SortColumns();
}
