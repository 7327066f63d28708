/*
 * Shows the accruals due for a group, lets the user complete or delete them, and turns the
 * remaining rows into operations. ShowAPNOper checks permission, loads the rows and opens the
 * window only if there are some. CreateExecute checks the rows, CreateOperations accrues them and
 * visas the new operations, and the outcome decides whether the window closes. Grid, buttons and
 * currency box share the current row of the model's data set, and rowChanged keeps them in step.
 */
#include "autoposting/accruals/TAPNOper.h"

#include "archive/frame/BatchVisaView.h"
#include "autoposting/generation/MissingValueDelegate.h"
#include "autoposting/generation/SelectionSumBar.h"
#include "autoposting/model/ApTexts.h"
#include "common/AccrualAnswer.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TOperParamz.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

// The light yellow of the sums to accrue.
const QColor AccruedColor = QColor(0xFF, 0xFF, 0xAA);

} // namespace

TAPNOper::TAPNOper(QWidget* parent)
    : QDialog(parent, Qt::Window), m_model(*DM),
      m_placement(this, RegKeyPath() + QStringLiteral("\\APNOper")) {
    setObjectName(QStringLiteral("APNOper"));
    setWindowTitle(aptext::ApnOperCaption);
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_actions.aDel = new QAction(QStringLiteral("Удалить"), this);
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aCreate = new QAction(QStringLiteral("Создать"), this);
    m_actions.aCreate->setObjectName(QStringLiteral("aCreate"));
    ToolBar1->addAction(m_actions.aDel);
    auto* btnCreate = new QToolButton(ToolBar1);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefaultAction(m_actions.aCreate);
    btnCreate->setText(QStringLiteral("Создать операции"));
    btnCreate->setMinimumWidth(140);
    ToolBar1->addWidget(btnCreate);
    ToolBar1->addSeparator();
    // The result currency of a percentage line, chosen among the business's currencies.
    ToolBar1->addWidget(
        new QLabel(QStringLiteral("Проценты|Валюта: ").split(QLatin1Char('|')).last(), ToolBar1));
    cbCurrency2 = new QComboBox(ToolBar1);
    cbCurrency2->setObjectName(QStringLiteral("cbCurrency2"));
    cbCurrency2->setMinimumWidth(100);
    ToolBar1->addWidget(cbCurrency2);
    layout->addWidget(ToolBar1);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAutoSort(false);
    grid->setDataSet(&m_model.rows());
    struct Col {
        const char* field;
        const char* title;
        const char* format;
    };
    const Col cols[] = {{"NAme", "Начисление", ""},
                        {"AccName", "Участники|Свой объект", ""},
                        {"ASumm", "Сумма|Сумма", "### ### ##0.00"},
                        {"CRNName", "Сумма|Валюта", ""},
                        {"APrc", "Проценты|%%", "0.00"},
                        {"APPP", "Проценты|От суммы", "### ### ##0.00"},
                        {"CName2", "Проценты|Валюта", ""},
                        {"AR", "Итого начислить|Сумма", "### ### ##0.00"},
                        {"ARC", "Итого начислить|Валюта", ""}};
    QVector<DataGridColumn> columns;
    for (const Col& c : cols) {
        DataGridColumn col;
        col.fieldName = QString::fromLatin1(c.field);
        col.title = QString::fromUtf8(c.title);
        col.displayFormat = QString::fromLatin1(c.format);
        // Only the base sum can be typed in the grid; the result currency is changed through the
        // box on the tool bar.
        col.readOnly = col.fieldName != apnfield::Base;
        // Matches the two total columns AR and ARC; APrc and APPP begin with AP and stay
        // uncoloured.
        if (col.fieldName.startsWith(QLatin1String("AR")))
            col.color = AccruedColor;
        columns.append(col);
    }
    grid->setColumns(columns);
    // A view does not own its delegate, so the grid is given as the parent that deletes it.
    grid->view()->setItemDelegate(new MissingValueDelegate(grid, ApnRunModel::needsValue, grid));
    m_layout = RunGridLayout(grid, QStringLiteral("TAPNOper"));
    m_actions.aSet = m_layout.addMenu(this, {m_actions.aDel});
    layout->addWidget(grid, 1);
    layout->addWidget(new SelectionSumBar(this, grid));
    connectGuarded(m_actions.aDel, &QAction::triggered, this, [this] { DelExecute(); });
    connectGuarded(m_actions.aCreate, &QAction::triggered, this, [this] { CreateExecute(); });
    connectGuarded(grid, &DataGrid::currentRowChanged, this, [this](int) { rowChanged(); });
    // activated reports only the user's choice. Setting the index from rowChanged does not emit
    // it, so moving between rows writes nothing into them.
    connectGuarded(cbCurrency2, &QComboBox::activated, this, [this](int index) { currencyChosen(index); });
    resize(900, 400);
}

TAPNOper::~TAPNOper() {
    // A store failing while the window closes loses only the layout.
    try {
        // A destructor must not let an exception out, as that would end the program.
        m_layout.save();
    } catch (...) {
    }
}

// Has to run before the window is shown: it fills the rows, the grid layout and the currency
// choices for the business.
void TAPNOper::LoadAccruals(qint64 group, qint64 business) {
    m_model.load(group, business);
    m_layout.load(business);
    cbCurrency2->clear();
    ClientDataSet& cur = DM->cdsCur;
    // Record numbers start at 1. The loop moves the cursor of the shared currency data set and
    // leaves it on the last record.
    for (int rec = 1; rec <= cur.recordCount(); ++rec) {
        cur.setRecNo(rec);
        cbCurrency2->addItem(cur.fieldByName(QStringLiteral("ShortName"))->value().toString(),
                             cur.fieldByName(QStringLiteral("Id_Currency"))->value().toInt());
    }
    m_model.rows().first();
    // Called directly so that the controls are right even if the move to the first row signals no
    // change.
    rowChanged();
}

void TAPNOper::rowChanged() {
    ClientDataSet& rows = m_model.rows();
    const bool any = rows.active() && !rows.isEmpty();
    m_actions.aDel->setEnabled(any);
    m_actions.aCreate->setEnabled(any);
    // A line counts as a percentage when its rate is not null; a rate of 0 still qualifies.
    const bool percent = any && !rows.fieldByName(apnfield::Rate)->isNull();
    // Only a percentage line takes a base sum and a result currency.
    grid->setReadOnly(!percent);
    cbCurrency2->setEnabled(percent);
    const Value cur = percent ? rows.fieldByName(apnfield::Currency2)->value() : Value();
    // A missing currency, or one not in the list, leaves the box blank.
    cbCurrency2->setCurrentIndex(cur.isNull() ? -1 : cbCurrency2->findData(static_cast<int>(cur.toInt())));
}

void TAPNOper::currencyChosen(int index) {
    ClientDataSet& rows = m_model.rows();
    // Fixed sum lines are turned away here as well, so their result currency cannot be written
    // even if the box were enabled.
    if (index < 0 || rows.isEmpty() || rows.fieldByName(apnfield::Rate)->isNull())
        return;
    rows.edit();
    rows.fieldByName(apnfield::Currency2)->setValue(cbCurrency2->itemData(index).toInt());
    rows.post();
}

void TAPNOper::DelExecute() {
    if (m_model.rows().isEmpty())
        return;
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, aptext::AskDeleteOperation,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    m_model.rows().deleteRecord();
    // Deleting the last row has to disable both buttons.
    rowChanged();
}

void TAPNOper::CreateExecute() {
    if (const ModelCheck c = m_model.check(); !c.passed()) {
        grid->setCurrentColumn(grid->columnOfField(c.field));
        // Brings the controls in line with the current row before the focus is set, because a
        // disabled currency box could not take it.
        rowChanged();
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        // The currency name column is read-only in the grid, so a missing currency is corrected in
        // the box instead.
        if (c.field == apnfield::CurrencyName2)
            cbCurrency2->setFocus();
        else
            grid->setFocus();
        return;
    }
    const Outcome out = CreateOperations();
    const QString count = aptext::CreatedCount.arg(out.created).arg(out.visa.done.size());
    // After a refusal the window stays open, and the message still gives the counts, as operations
    // made before the refused line exist.
    if (!out.refused.isEmpty()) {
        DialogService::show(MessageKind::Error, aptext::CapRunError,
                            out.refused + QStringLiteral("\r\n") + count + BatchVisa::notVisaedText(out.visa),
                            MessageButton::Ok, MessageButton::Ok, this);
        return;
    }
    batchvisaview::showEnd(this, aptext::ApnOperCaption, count, out.visa);
    accept();
}

TAPNOper::Outcome TAPNOper::CreateOperations() {
    ClientDataSet& rows = m_model.rows();
    PrgFormCloser closer;
    const int count = rows.recordCount();
    ShowPrgForm(this, 0, 0, aptext::CreatingOperations, 0, count);
    // The answers are matched to rows by position, so the rows must not be reordered or deleted
    // until the loop below is done.
    const QList<qint64> answers = m_model.accrueAll();
    QList<qint64> created;
    Outcome out;
    for (int i = 0; i < answers.size(); ++i) {
        // A positive answer is the id of a new operation. Answers 501, 502, Refused give two
        // created operations and name the row of record 3.
        if (answers[i] > 0)
            created.append(answers[i]);
        if (answers[i] != accrualanswer::Refused)
            continue;
        // A refused line stops the run at its row: nothing after it is accrued, nothing of it visaed.
        rows.setRecNo(i + 1);
        // The names are read now because the cursor returns to the first row before the method
        // ends.
        out.refused =
            aptext::AccrualRefused.arg(rows.fieldByName(QStringLiteral("NAme"))->value().toString(),
                                       rows.fieldByName(QStringLiteral("AccName"))->value().toString());
        break;
    }
    out.created = static_cast<int>(created.size());
    // Lines another run accrued for this due date are left to that run's visa.
    out.visa = m_model.visaAll(
        created, [this](const VisaOper& o) { return VisaOperation(o); },
        [this](const VisaOper& o, const QString& reason) { return batchvisaview::askGoOn(this, o, reason); },
        [this](int i, int n, const QString& text) { ShowPrgForm(this, 0, 0, text, i, n); });
    rows.first();
    return out;
}

// Runs the operation's form with the automatic visa on and collects its result through a pointer.
// The pointer refers to a local variable, so the form must be finished with it when ShowOperOfKind
// returns.
AutoVisaOutcome TAPNOper::VisaOperation(const VisaOper& op) {
    AutoVisaOutcome outcome;
    TOperParamz p;
    InitOperParamz(p);
    // These fields are set after InitOperParamz so that its initial values do not overwrite them.
    p.id_Oper = static_cast<int>(op.id);
    p.AutoViza = true;
    p.VisaOutcome = &outcome;
    p.FromGen = true;
    p.OwnerTag = 0;
    ShowOperOfKind(nullptr, op.kind, p);
    return outcome;
}

void ShowAPNOper(QWidget*, int group, qint64 business) {
    ApnRunModel probe(*DM);
    // Permission is asked before the window is built, so a refusal costs no loading and shows no
    // window from here.
    if (!probe.allowed(business))
        return;
    auto window = std::make_unique<TAPNOper>(nullptr);
    window->LoadAccruals(group, business);
    // With nothing to accrue the window is destroyed without having been shown.
    if (window->model().rows().isEmpty())
        return;
    runModal(*window);
}

#include "moc_TAPNOper.cpp"
