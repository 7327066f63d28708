/*
 * Shows the distinct values of one dataset column in a window of its own. ShowValListDistinct
 * builds the window and calls Fill, which copies the column row by row into the private dataset
 * cdsList; an index on its single field sorts the values and the grid displays them. The export
 * function is one static shared by all windows and is read when a window is built, so it has to be
 * set before that for the button to be enabled.
 */
#include "core/grid/TValListDistinct.h"

#include "core/grid/TCDSDatasetFeaturesEh.h"
#include "core/grid/TEhGridFilter.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

using namespace ravel;

namespace {

const QString ValListCaption = QStringLiteral("Перечень значений");
const QString kValueTitle = QStringLiteral("Значение");
const QString kEmptyText = QStringLiteral("пусто");
const QString kOrderIndex = QStringLiteral("xxx");

TValListDistinct::Exporter& exporter() {
    static TValListDistinct::Exporter e;
    return e;
}

// Values listed once each: texts without regard to case, other values by their exact text.
QString distinctKey(const Value& v) {
    // Null gets the empty key and every other value a key starting with "v", so an empty text
    // ("v") and Null stay two separate entries.
    if (v.isNull())
        return QString();
    const QString text = v.toString();
    return QLatin1Char('v') + (v.kind() == Value::Kind::String ? text.toLower() : text);
}

} // namespace

TValListDistinct::TValListDistinct(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ValListDistinct"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ValListCaption);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    EhGridFilter1 = new TEhGridFilter(tools);
    EhGridFilter1->setObjectName(QStringLiteral("EhGridFilter1"));
    tools->addWidget(EhGridFilter1);
    layout->addWidget(tools);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    layout->addWidget(grid);
    SetupDBGridEh(grid, true, true, true, QStringLiteral("### ### ##0.00"), DisplayFormat::DateShape);
    auto* bottom = new QHBoxLayout;
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setShortcut(QKeySequence(Qt::Key_Escape)); // Escape closes it, as it closes the editors
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnExcel);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    // Checked once, at construction: a later setExporter() does not change the button of a window
    // already open.
    btnExcel->setEnabled(static_cast<bool>(exporter()));
    connectGuarded(btnExcel, &QPushButton::clicked, this, [this] {
        if (exporter())
            exporter()(*grid, QString());
    });
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    resize(360, 480);
}

TValListDistinct::~TValListDistinct() {
    // cdsList is destroyed before the QWidget base deletes the child grid, so the grid has to let
    // go of the dataset here.
    grid->setDataSet(nullptr);
}

void TValListDistinct::setExporter(Exporter e) {
    exporter() = std::move(e);
}

void TValListDistinct::Fill(Field* source) {
    ClientDataSet& src = *source->dataSet();
    // The grid is detached while the fields and the dataset under it are rebuilt, and attached
    // again once the new column is in place.
    grid->setDataSet(nullptr);
    cdsList.close();
    cdsList.clearFields();
    Field* value = cdsList.addField(source->fieldName(), source->dataType(), source->size());
    cdsList.createDataSet();
    cdsList.addIndex(kOrderIndex, value->fieldName());
    cdsList.setIndexName(kOrderIndex);
    const bool floating = isFloating(value->dataType());
    if (floating || value->dataType() == FieldType::DateTime)
        value->setDisplayFormat(source->displayFormat());
    DataGridColumn column;
    column.fieldName = value->fieldName();
    column.title = kValueTitle;
    grid->setColumns({column});
    grid->setDataSet(&cdsList);
    EhGridFilter1->SetDBGrid(grid);

    const bool text = value->dataType() == FieldType::String;
    const bool round = floating && !source->displayFormat().isEmpty();
    const int fi = source->index();
    QSet<QString> listed;
    ControlsDisabler quiet(src);
    // Rows are read in place: the source's cursor never moves.
    for (int row = 0; row < src.visibleRowCount(); ++row) {
        Value v = src.valueAt(row, fi);
        if (v.isNull()) {
            // A number or date field cannot hold the text; its empty value is listed as Null.
            if (text)
                v = kEmptyText;
        } else if (round) {
            // Rounding comes before the key is made, so 1.234 and 1.2301 both become 1.23 and are
            // listed once. Without a display format the raw numbers are compared.
            v = std::round(v.toDouble() * 100.0) / 100.0;
        }
        // The first spelling met is the one kept: "Abc" followed by "ABC" lists "Abc" only. In a
        // text column a Null shares its key with a real "пусто".
        const QString key = distinctKey(v);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        cdsList.append();
        value->setValue(v);
        cdsList.post();
    }
    // The appended rows become the dataset's base data instead of pending changes.
    cdsList.mergeChangeLog();
    cdsList.first();
}

TValListDistinct* ShowValListDistinct(Field* field, const QString& caption) {
    if (!field || !field->dataSet())
        return nullptr;
    auto* form = new TValListDistinct;
    form->setWindowTitle(caption);
    try {
        form->Fill(field);
    } catch (...) {
        // A window that was never shown is never closed, so WA_DeleteOnClose would not free it.
        delete form;
        ravel::GuardedApplication::reportCurrentException();
        return nullptr;
    }
    if (const QScreen* screen = form->screen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    return form;
}

#include "moc_TValListDistinct.cpp"
