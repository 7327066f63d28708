/*
 * Lets the user gather accounts of one business, pick a target account or representative and hand
 * both to NoDeptAccModel, which creates the operations. The controls push their changes into the
 * model through signals, and check() pushes currency and offset once more before the input is
 * judged. A new business resets the target display, the offset box and the account list. Whether
 * the debt offset is available is the model's decision, and the check box follows it.
 */
#include "operations/wizards/money/TWizNoDeptAcc.h"

#include "catalogs/base/TfGroupTree.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TAccsFrame.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace T = MoneyWizTexts;
using ravel::connectGuarded;
using ravel::Value;

TWizNoDeptAcc::TWizNoDeptAcc() : TWizListWindow(T::CapNoDeptAcc, T::GrpChosenAccs), m_model(*DM) {
    // Comes first because the handlers connected below end in updateChosenActions, which needs the
    // bound list.
    setChosenList(m_model.chosen);
    fBsnSelector1 = makeBusinessSelector();
    sourceLayout->addWidget(fBsnSelector1);
    fCurSelector1 = makeCurrencySelector();
    sourceLayout->addWidget(fCurSelector1);

    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(T::LblTarget, gbSource));
    edName = new QLineEdit(gbSource);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    target->addWidget(edName, 1);
    Button1 = new QToolButton(gbSource);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("..."));
    target->addWidget(Button1);
    CheckBox1 = new QCheckBox(T::ChkOffsetDebt, gbSource);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Stays disabled until a target is chosen for which the model allows the offset.
    CheckBox1->setEnabled(false);
    target->addWidget(CheckBox1);
    sourceLayout->addLayout(target);

    AccsFrame1 = new TAccsFrame(gbSource);
    AccsFrame1->setObjectName(QStringLiteral("AccsFrame1"));
    sourceLayout->addWidget(AccsFrame1, 1);
    AccsFrame1->Init(Value(-1), fBsnSelector1->GetID_Bsn(), false, false);
    AccsFrame1->setToolBarVisible(false);
    AccsFrame1->setGroupToolBarVisible(false);
    // A double click adds the account instead of opening it.
    AccsFrame1->useAsChooser([this] {
        if (m_actions.aAddOne->isEnabled())
            m_actions.aAddOne->trigger();
    });
    // Both signals are needed: a reloaded list can become empty or filled without the user moving
    // to another row.
    connectGuarded(AccsFrame1, &TCatalogFrame::listChanged, this, &TWizNoDeptAcc::updateSourceActions);
    connectGuarded(AccsFrame1, &TCatalogFrame::rowChanged, this, &TWizNoDeptAcc::updateSourceActions);

    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TWizNoDeptAcc::businessChanged);
    connectGuarded(Button1, &QToolButton::clicked, this, &TWizNoDeptAcc::Button1Click);
    connectGuarded(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { m_model.setOffsetDebt(on); });
    connectGuarded(fCurSelector1, &TfCurSelector::currencyChanged, this,
                   [this] { m_model.setCurrency(fCurSelector1->GetCurID()); });
    updateSourceActions();
}

TWizNoDeptAcc::~TWizNoDeptAcc() = default;

// When the model answers false to the business, nothing is reset and the target and currency on
// screen stay as they are. Otherwise the accounts and currencies are reloaded for the new
// business.
void TWizNoDeptAcc::businessChanged() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    if (!m_model.setBusiness(bsn))
        return;
    AccsFrame1->Init(Value(), bsn, false, false);
    fCurSelector1->SetBusiness(static_cast<int>(bsn.toInt()), true, false);
    // Read back after SetBusiness, so that the model gets the currency the selector holds for the
    // new business and not the former one.
    m_model.setCurrency(fCurSelector1->GetCurID());
    edName->clear();
    // Clearing a ticked box emits toggled, and the connected slot passes the change on to the
    // model as well.
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    updateChosenActions();
    updateSourceActions();
}

// The chooser works within a business, so without a business name the user gets a message and the
// focus goes there. The current target is handed over as the starting object, an account taking
// precedence over a representative; with neither, the object goes in as constructed. The target
// changes only when the chooser answers true.
void TWizNoDeptAcc::Button1Click() {
    if (fBsnSelector1->GetBsnName().trimmed().isEmpty()) {
        ravel::DialogService::error(OperTexts::TxtNoBusiness, T::CapNoBusiness, this);
        fBsnSelector1->focusName();
        return;
    }
    TSelectedObj obj;
    if (!m_model.accTo().isNull()) {
        obj.ID = m_model.accTo();
        obj.ObjType = objkind::Account;
    } else if (!m_model.reprTo().isNull()) {
        obj.ID = m_model.reprTo();
        obj.ObjType = objkind::Representative;
    }
    if (SelectUnivObject(this, static_cast<int>(fBsnSelector1->GetID_Bsn().toInt()), obj, Value(), 132))
        applyTarget(obj);
    CheckBox1->setEnabled(m_model.offsetAllowed());
}

// The name and the offset permission are read from the model after setTarget, since both depend on
// the new target. A tick that the new target does not allow is removed and so does not linger on a
// disabled box.
void TWizNoDeptAcc::applyTarget(const TSelectedObj& obj) {
    m_model.setTarget(obj);
    edName->setText(m_model.targetName());
    CheckBox1->setEnabled(m_model.offsetAllowed());
    if (!m_model.offsetAllowed())
        CheckBox1->setChecked(false);
}

void TWizNoDeptAcc::updateSourceActions() {
    const bool any = AccsFrame1->rows().active() && !AccsFrame1->rows().isEmpty();
    m_actions.aAddOne->setEnabled(any);
    m_actions.aAddAll->setEnabled(any);
}

void TWizNoDeptAcc::addRow(int visibleRow) {
    ravel::ClientDataSet& cds = AccsFrame1->rows();
    m_model.chosen.add(cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("id_Acc"))).toInt(),
                       cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("Name"))).toString());
}

// Marked rows win, even a single one; with none marked the current row is taken, and with no
// current row (below 0) nothing is added. With rows 2 and 5 marked and the cursor on 7, rows 2 and
// 5 go over.
void TWizNoDeptAcc::addOne() {
    const QVector<int> marked = AccsFrame1->markedRows();
    if (marked.isEmpty()) {
        if (AccsFrame1->rows().currentRow() >= 0)
            addRow(AccsFrame1->rows().currentRow());
    } else {
        for (int row : marked)
            addRow(row);
    }
    updateChosenActions();
}

// Walks the visible rows, so what the frame currently does not show is not added.
void TWizNoDeptAcc::addAll() {
    for (int row = 0; row < AccsFrame1->rows().visibleRowCount(); ++row)
        addRow(row);
    updateChosenActions();
}

ModelCheck TWizNoDeptAcc::check() {
    m_model.setCurrency(fCurSelector1->GetCurID());
    // A tick counts only while the box is enabled; ticked but disabled gives false.
    m_model.setOffsetDebt(CheckBox1->isEnabled() && CheckBox1->isChecked());
    return m_model.CheckInput();
}

QString TWizNoDeptAcc::confirmText() const {
    return m_model.confirmText();
}

// The summary is put together from the number of operations created, and the last id becomes the
// one the archive is refreshed on.
TWizListWindow::Outcome TWizNoDeptAcc::run() {
    const NoDeptAccModel::Result r = m_model.MakeOperations(
        [this](const QString& text, int position, int count) { showProgress(text, position, count); });
    return {T::DoneHead + QString::number(r.created) + T::DoneAccTail, r.lastId};
}

void TWizNoDeptAcc::focusField(const QString& field) {
    if (field == QLatin1String("targetName"))
        edName->setFocus();
    else
        TWizListWindow::focusField(field);
}

#include "moc_TWizNoDeptAcc.cpp"
