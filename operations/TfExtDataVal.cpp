/*
 * Lists an operation's extra parameters with their values and edits one value at a time.
 * Everything shown or changed goes through m_model, which points at the frame's own model until
 * showModel() redirects it to an editor's. Each edit takes the current value from the model, runs
 * the input box that fits its type and writes the result back. A dataset reset leads to
 * updateActions(), and that connection has to move along with the model.
 */
#include "operations/TfExtDataVal.h"

#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {
// Length limit passed to the text input box in EditExecute().
constexpr int TextLength = 100;
} // namespace

TfExtDataVal::TfExtDataVal(QWidget* parent) : QWidget(parent), m_own(*DM) {
    setObjectName(QStringLiteral("fExtDataVal1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    aEdit = ToolBar1->addAction(OperTexts::CapEdit, this, &TfExtDataVal::EditExecute);
    Action1 = ToolBar1->addAction(OperTexts::CapClear, this, &TfExtDataVal::ClearExecute);
    aPost = ToolBar1->addAction(OperTexts::CapPasteButton, this, &TfExtDataVal::PostExecute);
    aPost->setToolTip(OperTexts::CapPaste);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    aEdit->setObjectName(QStringLiteral("aEdit"));
    Action1->setObjectName(QStringLiteral("Action1"));
    aPost->setObjectName(QStringLiteral("aPost"));
    layout->addWidget(ToolBar1);

    grdExtData = new ravel::DataGrid(this);
    grdExtData->setObjectName(QStringLiteral("grdExtData"));
    grdExtData->setDataSet(&m_own.cdsExtData);
    ravel::DataGridColumn param;
    param.fieldName = QStringLiteral("ParName");
    param.title = OperTexts::ColParam;
    param.readOnly = true;
    ravel::DataGridColumn value;
    value.fieldName = OperExtDataModel::ValueTextField;
    value.title = OperTexts::ColValue;
    value.readOnly = true;
    grdExtData->setColumns({param, value});
    // Figures and dates line up at the right, texts read from the left.
    grdExtData->setCellAlignFunction([this](int row, int column) {
        // Only the value column (index 1) gets an alignment of its own. The row type is asked
        // through m_model, so the rule stays right after showModel() has switched models.
        if (column != 1)
            return Qt::Alignment();
        return Qt::Alignment(m_model->isTextRow(row) ? Qt::AlignLeft : Qt::AlignRight);
    });
    grdExtData->setReadOnly(true);
    layout->addWidget(grdExtData);
    connectGuarded(grdExtData, &ravel::DataGrid::rowActivated, this, [this] {
        // The handler calls EditExecute() directly, not through the action, so it has to respect
        // the hidden state set by setEditable(false) itself.
        if (aEdit->isVisible())
            EditExecute();
    });

    pmExtData = new QMenu(this);
    // The menu shares the tool bar's action objects, so text, enabled state and visibility are the
    // same in both places.
    pmExtData->addAction(aEdit);
    pmExtData->addAction(aPost);
    grdExtData->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(grdExtData, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pmExtData->popup(grdExtData->mapToGlobal(at)); });
    // The connection is kept because showModel() must cut exactly this one before it listens to
    // another dataset.
    m_reset = connectGuarded(&m_own.cdsExtData, &ravel::ClientDataSet::dataReset, this,
                             [this] { updateActions(); });
    if (parent)
        LoadGridLayout(grdExtData, layoutKey());
    updateActions();
}

TfExtDataVal::~TfExtDataVal() {
    try {
        // Without a parent no layout was loaded, so none is saved. The catch keeps a failing store
        // from throwing out of the destructor.
        if (parentWidget())
            SaveGridLayout(grdExtData, layoutKey());
    } catch (...) {
    }
}

QString TfExtDataVal::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(window()->metaObject()->className()) +
           QStringLiteral("\\TfExtDataVal");
}

// Loads into the model being shown, which after showModel() is the editor's, whereas model() still
// returns the frame's own.
void TfExtDataVal::LoadExtDataVal(const Value& oper, const Value& business) {
    m_model->LoadExtDataVal(oper, business);
    updateActions();
}

// The frame keeps only a pointer and takes no ownership, so the model must live as long as it is
// shown here. Passing the model already shown changes nothing.
void TfExtDataVal::showModel(OperExtDataModel& shown) {
    if (m_model == &shown)
        return;
    // Without this a reset of the former dataset would go on triggering updates for a model no
    // longer shown.
    disconnect(m_reset);
    m_model = &shown;
    grdExtData->setDataSet(&shown.cdsExtData);
    m_reset = connectGuarded(&shown.cdsExtData, &ravel::ClientDataSet::dataReset, this,
                             [this] { updateActions(); });
    // The new model may already be loaded and send no reset, so the actions are brought up to date
    // by hand.
    updateActions();
}

void TfExtDataVal::setEditable(bool on) {
    ToolBar1->setVisible(on);
    aEdit->setVisible(on);
    Action1->setVisible(on);
}

void TfExtDataVal::updateActions() {
    const bool rows = m_model->canEdit();
    aEdit->setEnabled(rows);
    aPost->setEnabled(rows);
}

void TfExtDataVal::EditExecute() {
    if (!m_model->canEdit())
        return;
    const QString caption = m_model->editCaption();
    // The input boxes work on this local value. The model is written only after a confirmed box,
    // so a cancelled edit leaves the row as it was.
    Value v = m_model->currentValue();
    bool ok = false;
    // The type selects the box: 1 a number, 2 a text, 3 a date. For any other type ok stays false
    // and nothing is written.
    switch (m_model->currentType()) {
    case 1:
        ok = InputBoxDigit(this, caption, OperTexts::ColValue, v, QStringLiteral("0.##"));
        break;
    case 2:
        ok = InputBoxStr(this, caption, OperTexts::ColValue, v, TextLength);
        break;
    case 3:
        ok = InputBoxDate(this, caption, OperTexts::ColValue, v);
        break;
    default:
        break;
    }
    if (ok)
        m_model->setCurrentValue(v);
}

void TfExtDataVal::ClearExecute() {
    m_model->clearCurrent();
}

void TfExtDataVal::PostExecute() {
    if (m_model->canEdit())
        m_model->pasteText(QGuiApplication::clipboard()->text());
}

void TfExtDataVal::setRowsHint(int rows) {
    grdExtData->setRowsHint(rows);
}

#include "moc_TfExtDataVal.cpp"
