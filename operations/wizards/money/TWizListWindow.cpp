/*
 * Builds the two-sided window of the list wizards and carries its run from "OK" to the summary.
 * The subclass fills the source side and supplies the check, the question and the run; this class
 * owns the move buttons, the chosen grid and the order of the steps. Validate and ConfirmOk come
 * before SaveData, which keeps the run's outcome for AfterSave to show. The chosen list belongs to
 * the subclass's model and is held by pointer, so setChosenList has to come before anything that
 * reads it.
 */
#include "operations/wizards/money/TWizListWindow.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/Openers.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizChosenList.h"
#include "operations/wizards/money/WizMoveButton.h"
#include "platform/data/Error.h"
#include "platform/data/RewordedError.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace T = MoneyWizTexts;
using ravel::connectGuarded;
using ravel::DialogService;
using ravel::MessageButton;

TWizListWindow::TWizListWindow(const QString& caption, const QString& chosenTitle, QObject* owner)
    : TWizForm(owner) {
    setWindowTitle(caption);
    setMinimumSize(600, 400);
    resize(897, 529);

    auto* columns = new QHBoxLayout;
    body()->addLayout(columns, 1);

    gbSource = new QGroupBox(T::GrpSource, this);
    gbSource->setObjectName(QStringLiteral("gbSource"));
    sourceLayout = new QVBoxLayout(gbSource);
    columns->addWidget(gbSource, 3);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    // Adding depends on the source and goes to the subclass's virtuals, which are reached on a
    // click and not during construction. Removing needs just the chosen list and is done here.
    m_actions.aAddOne = addMoveButton(this, middle, QStringLiteral(">"), [this] { addOne(); });
    m_actions.aDelOne = addMoveButton(this, middle, QStringLiteral("<"), [this] {
        m_list->removeCurrent();
        updateChosenActions();
    });
    m_actions.aAddAll = addMoveButton(this, middle, QStringLiteral(">>"), [this] { addAll(); });
    m_actions.aDelAll = addMoveButton(this, middle, QStringLiteral("<<"), [this] {
        m_list->clear();
        updateChosenActions();
    });
    middle->addStretch();
    columns->addLayout(middle);

    gbChosen = new QGroupBox(chosenTitle, this);
    gbChosen->setObjectName(QStringLiteral("gbChosen"));
    auto* chosenLayout = new QVBoxLayout(gbChosen);
    grdCA = new ravel::DataGrid(gbChosen);
    grdCA->setObjectName(QStringLiteral("grdCA"));
    ravel::DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = OperTexts::PromptName;
    name.width = 247;
    grdCA->setColumns({name});
    grdCA->setReadOnly(true);
    // A double click on a chosen row takes it back through the same action as "<", so both ways
    // also refresh the buttons.
    connectGuarded(grdCA, &ravel::DataGrid::rowActivated, this,
                   [this](int) { m_actions.aDelOne->trigger(); });
    chosenLayout->addWidget(grdCA);
    columns->addWidget(gbChosen, 2);

    // Set directly, because updateChosenActions reads the chosen list and none is bound yet at
    // this point.
    btnOk->setEnabled(false);
}

TWizListWindow::~TWizListWindow() = default;

// Stores the address of the list and shows its data set, so the list must live as long as the
// window uses it. Until this call m_list is null, and the removing buttons, HasData and
// updateChosenActions would dereference it.
void TWizListWindow::setChosenList(WizChosenList& list) {
    m_list = &list;
    grdCA->setDataSet(&list.cds);
}

TfBsnSelector* TWizListWindow::makeBusinessSelector() {
    auto* selector = new TfBsnSelector(gbSource);
    selector->setObjectName(QStringLiteral("fBsnSelector1"));
    selector->SetUID(ravel::Value());
    return selector;
}

TfCurSelector* TWizListWindow::makeCurrencySelector() {
    auto* selector = new TfCurSelector(gbSource);
    selector->setObjectName(QStringLiteral("fCurSelector1"));
    return selector;
}

void TWizListWindow::updateChosenActions() {
    const bool any = !m_list->isEmpty();
    btnOk->setEnabled(any);
    m_actions.aDelOne->setEnabled(any);
    m_actions.aDelAll->setEnabled(any);
}

// A field name unknown here is ignored. A subclass with controls of its own handles their names
// first and passes the rest on, as TWizNoDeptAcc does with "targetName".
void TWizListWindow::focusField(const QString& field) {
    if (field == QLatin1String("chosen"))
        grdCA->setFocus();
}

QString TWizListWindow::failurePrefix() const {
    return T::TxtRunFailed;
}

void TWizListWindow::showProgress(const QString& text, int position, int count) {
    ShowPrgForm(this, position, count, text);
}

// The message comes before the focus change, so that the user returns from the dialog to the
// control in question.
bool TWizListWindow::Validate() {
    const ModelCheck c = check();
    if (c.passed())
        return true;
    DialogService::error(c.text, c.caption, this);
    focusField(c.field);
    return false;
}

bool TWizListWindow::ConfirmOk() {
    return DialogService::confirm(confirmText(), MessageButton::Yes | MessageButton::No, MessageButton::No,
                                  QString(), this) == MessageButton::Yes;
}

bool TWizListWindow::HasData() const {
    return !m_list->isEmpty();
}

bool TWizListWindow::SaveData() {
    try {
        // Lives inside the try block, so it is destroyed when the run ends and, on an exception,
        // before the handler below starts: the progress window does not outlast a failed run.
        PrgFormCloser closer;
        // Assigned only when run() returns; after an exception m_outcome still holds what it held
        // before.
        m_outcome = run();
    } catch (const std::exception& e) {
        // With an empty prefix the bare throw passes on the original exception, its type intact;
        // otherwise the prefix is put before its message in a new RewordedError.
        const QString prefix = failurePrefix();
        if (prefix.isEmpty())
            throw;
        // The run rolled back: the reason says so before the server's or the check's words.
        throw ravel::RewordedError(e, prefix + ravel::RewordedError::messageOf(e));
    }
    return true;
}

// Reads what SaveData stored, so it belongs after a successful run. The archive refresh is an
// optional hook and is skipped when no one has set it.
void TWizListWindow::AfterSave() {
    DialogService::information(m_outcome.message, QString(), this);
    if (Openers::get().RefreshArc)
        Openers::get().RefreshArc(m_outcome.refreshId, 0);
}

#include "moc_TWizListWindow.cpp"
