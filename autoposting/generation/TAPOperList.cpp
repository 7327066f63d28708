/*
 * Runs a generation from a source operation to created and visaed ones, in a window that exists
 * once at a time. GenerateAPOperations() makes the window and fills its list; the user then works
 * on the rows, which the grid and the model share, and CreateOperations() has the model create
 * them and visa them through editors, then closes the window. The owner learns of the end by a
 * posted message unless the FStayHere option is set. BuildList() has to come first: it sets the
 * owner, the rows and the business whose grid layout is loaded.
 */
#include "autoposting/generation/TAPOperList.h"

#include "archive/frame/BatchVisaView.h"
#include "autoposting/generation/KindIconDelegate.h"
#include "autoposting/generation/MissingValueDelegate.h"
#include "autoposting/generation/SelectionSumBar.h"
#include "autoposting/model/ApTexts.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TOperParamz.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/RewordedError.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// What the run tells its owner once it has created and visaed. A refused visa needs no stop message: the
// batch visa asks the user at the refusal.
constexpr int MsgGenerated = WM_USER + 16;

} // namespace

TAPOperList::TAPOperList(QWidget* parent)
    : WindowMessageTarget<QWidget>(parent), m_model(*DM),
      m_placement(this, RegKeyPath() + QStringLiteral("\\APOperList")) {
    setObjectName(QStringLiteral("APOperList"));
    setWindowTitle(aptext::ApOperListCaption);
    setWindowFlag(Qt::Window);
    // Closing also deletes the window, so after close() no member may be relied on once control
    // returns to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    m_actions.aUp = namedAction(this, "aUp", QStringLiteral("Вверх"));
    m_actions.aDown = namedAction(this, "aDown", QStringLiteral("Вниз"));
    m_actions.aDel = namedAction(this, "aDel", QStringLiteral("Удалить"));
    m_actions.aCreate = namedAction(this, "aCreate", QStringLiteral("Создать"));
    bar->addActions({m_actions.aUp, m_actions.aDown, m_actions.aDel});
    auto* btnCreate = new QToolButton(bar);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefaultAction(m_actions.aCreate);
    btnCreate->setMinimumWidth(120);
    bar->addWidget(btnCreate);
    layout->addWidget(bar);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The row order is the order of creation, which the user changes with aUp and aDown, so the
    // grid must not sort the rows itself.
    grid->setAutoSort(false);
    grid->setMultiSelect(true);
    grid->setDataSet(&m_model.rows());
    struct Col {
        const char* field;
        const char* title;
        bool visible;
    };
    // A title of the form "group|column" puts the column under a group heading. The order here is
    // the order on screen before a saved layout is loaded.
    const Col cols[] = {{"ForOrd", "Порядок создания", true},
                        {"APName", "Условие", true},
                        {"OpName", "Операция", true},
                        {"OperVidName", "Тип", true},
                        {"TypeName", "Приход/ Расход", true},
                        {"Correct", "Корр.", true},
                        {"WareName", "Наименование товара/услуги", false},
                        {"AmountOper", "Количество|Кол-во", false},
                        {"MeasureName", "Количество|Ед. изм.", false},
                        {"PriceOper", "Сумма|Цена", false},
                        {"SummOper_F", "Сумма|Сумма", true},
                        {"CurrencyOperShortName", "Сумма|Валюта", true},
                        {"SummSys_F", "Зачтено|Cумма", true},
                        {"CurrencySysShortName", "Зачтено|Валюта", true},
                        {"SrcName", "Участники|Свой объект", true},
                        {"ReprName", "Участники|Чужой объект", true},
                        {"ContrAgentName", "Участники|Контрагент", true},
                        {"BusinessName", "Бизнес", true},
                        {"KoeffName", "Суть", true},
                        {"FormalDistribName", "Распределение|Формальное", true},
                        {"FuncDistribName", "Распределение|Функциональное", true},
                        {"Imp_PayBasic", "Документ|Осн. платежа/накладная", true},
                        {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", true},
                        {"Contract", "Документ|Договор", true},
                        {"OpComment", "Комментарий", true}};
    QVector<DataGridColumn> columns;
    for (const Col& c : cols) {
        DataGridColumn col;
        col.fieldName = QString::fromLatin1(c.field);
        col.title = QString::fromUtf8(c.title);
        col.visible = c.visible;
        // The two sums are the only columns the user can edit; they show as money, and the price
        // takes the unit format.
        const bool sum =
            col.fieldName == QLatin1String("SummOper_F") || col.fieldName == QLatin1String("SummSys_F");
        col.readOnly = !sum;
        if (sum)
            col.displayFormat = DisplayFormat::MoneyShape;
        else if (col.fieldName == QLatin1String("PriceOper"))
            col.displayFormat = DisplayFormat::UnitShape;
        columns.append(col);
    }
    // The extra data, shown as the business's dictionary says once the list is read.
    for (const char* prefix : {"Str", "Dig"})
        for (int n = 1; n <= 15; ++n) {
            DataGridColumn col;
            col.fieldName = QLatin1String(prefix) + QString::number(n);
            col.title =
                (prefix[0] == 'S' ? QStringLiteral("Бюджет|Строка %1") : QStringLiteral("Бюджет|Число %1"))
                    .arg(n);
            col.readOnly = true;
            columns.append(col);
        }
    grid->setColumns(columns);
    // The delegates come after setColumns(), because columnOfField() can find OperVidName only
    // among columns the grid already has. The column delegate takes the place of the general one
    // there.
    grid->view()->setItemDelegate(new MissingValueDelegate(grid, ApOperListModel::missingValue, grid));
    grid->view()->setItemDelegateForColumn(grid->columnOfField(QStringLiteral("OperVidName")),
                                           new KindIconDelegate(grid, grid));
    // The member is assigned first and the menu added to it afterwards: the menu keeps working on
    // this very object, so adding it to a temporary would leave it with a dead one.
    m_layout = RunGridLayout(grid, QStringLiteral("TAPOperList"));
    m_actions.aSet = m_layout.addMenu(this, {m_actions.aDel});
    layout->addWidget(grid, 1);
    layout->addWidget(new SelectionSumBar(this, grid));
    connectGuarded(m_actions.aUp, &QAction::triggered, this, [this] {
        m_model.move(-1);
        rowChanged();
    });
    connectGuarded(m_actions.aDown, &QAction::triggered, this, [this] {
        m_model.move(1);
        rowChanged();
    });
    connectGuarded(m_actions.aDel, &QAction::triggered, this, [this] { DelExecute(); });
    connectGuarded(m_actions.aCreate, &QAction::triggered, this, [this] { CreateOperations(); });
    connectGuarded(grid, &DataGrid::currentRowChanged, this, [this](int) { rowChanged(); });
    resize(1000, 450);
    // Registers the window from its construction on, before it is shown, so instance() finds it
    // while the list is still being built.
    singleWindow<TAPOperList>() = this;
}

TAPOperList::~TAPOperList() {
    // A store failing while the window closes loses only the layout.
    try {
        m_layout.save();
    } catch (...) {
    }
}

TAPOperList* TAPOperList::instance() {
    return singleWindow<TAPOperList>().data();
}

// Enables the actions by the current row. In a list of three, row 1 allows aDown only, row 2 both
// moves and row 3 aUp only; a single row allows neither, and an empty or closed list disables all
// four. Code that moves, deletes or creates rows calls this afterwards, as the row count or
// position may have changed without a signal from the grid.
void TAPOperList::rowChanged() {
    ClientDataSet& rows = m_model.rows();
    const bool any = rows.active() && !rows.isEmpty();
    m_actions.aCreate->setEnabled(any);
    m_actions.aDel->setEnabled(any);
    m_actions.aUp->setEnabled(any && rows.recNo() > 1);
    m_actions.aDown->setEnabled(any && rows.recNo() < rows.recordCount());
}

void TAPOperList::BuildList(QWidget* owner, qint64 sourceOper) {
    m_owner = owner;
    // A failure keeps its own words, with the list's failure text put on the line above them. The
    // columns are set up only after a successful build, since the business is known from the model
    // then.
    try {
        m_model.build(sourceOper);
    } catch (const std::exception& e) {
        throw RewordedError(e, aptext::ListFailed + QLatin1Char('\n') + RewordedError::messageOf(e));
    }
    SetExtDataColumns(m_model.business());
    rowChanged();
}

// Makes two passes over the same fields. The first sets visibility and the dictionary's titles and
// then loads the saved layout, which may change both; the second sets visibility alone, so a
// column the dictionary hides stays hidden even if the layout had it shown.
void TAPOperList::SetExtDataColumns(qint64 business) {
    const QVector<ApOperListModel::ExtColumn> ext = m_model.extColumns(business);
    for (bool titled : {true, false}) {
        for (const ApOperListModel::ExtColumn& c : ext) {
            // A field without a name, or one the grid has no column for, is skipped.
            const int i = c.field.isEmpty() ? -1 : grid->columnOfField(c.field);
            if (i < 0)
                continue;
            grid->setColumnVisible(i, c.visible);
            if (c.visible && titled) {
                // The column is read, changed and written back whole, so its format and read-only
                // flag survive the new title.
                DataGridColumn col = grid->column(i);
                col.title = c.title;
                grid->setColumn(i, col);
            }
        }
        // The layout saved for the business, under the titles it was saved with; the dictionary still
        // decides which of its columns show.
        if (titled)
            m_layout.load(business);
    }
}

// Takes the current row out of the list after a confirmation. Any answer but Yes leaves the list
// as it is.
void TAPOperList::DelExecute() {
    if (m_model.rows().isEmpty())
        return;
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, aptext::AskDeleteOperation,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    m_model.removeCurrent();
    rowChanged();
}

void TAPOperList::keyPressEvent(QKeyEvent* event) {
    // Escape closes the list as it closes an editor; nothing is created then.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

AutoVisaOutcome TAPOperList::VisaOperation(const VisaOper& op) {
    AutoVisaOutcome outcome;
    // The outcome is handed over as a pointer to a local, so the result holds what was written to
    // it by the time ShowOperOfKind() returns.
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(op.id);
    p.AutoViza = true;
    p.VisaOutcome = &outcome;
    p.OwnerTag = 1;
    p.FromGen = true;
    ShowOperOfKind(m_owner.data(), op.kind, p);
    return outcome;
}

// Creates first and visas second. A failure in creation ends the method with the window still open
// and the remaining rows listed; otherwise the window is hidden, the visas run, the owner is told,
// the counts are shown and the window closes.
void TAPOperList::CreateOperations() {
    const ApOperListModel::Result result = m_model.create();
    rowChanged();
    const int created = static_cast<int>(result.created.size());
    if (!result.failure.isEmpty()) {
        // Created before the refusal: committed, left for the user to visa; the rest stays listed.
        if (!Options().FStayHere)
            postWindowMessage(m_owner.data(), MsgGenerated, 0, 0);
        // With 3 operations created before the failure, the message gains a line with 3 created
        // and 0 visaed; with none created it gains nothing.
        const QString made =
            created > 0 ? QStringLiteral("\r\n") + aptext::CreatedCount.arg(created).arg(0) : QString();
        const auto show = [this, &made](const QString& text) {
            DialogService::show(MessageKind::Error, QString(), text + made, MessageButton::Ok,
                                MessageButton::Ok, this);
        };
        // A failure without an exception behind it is a plain message and is shown directly.
        if (!result.error) {
            show(result.failure);
            return;
        }
        // An error that stopped the run is logged and worded as every other, under the row's words.
        GuardedApplication::reportException(result.error, [&](const QString& text) {
            show(DialogService::joined(result.errorHead + QLatin1Char('\n'), text));
        });
        return;
    }
    hide();
    // The last refusing editor, brought to the front once the count is read.
    QPointer<QWidget> refusing;
    VisaRun run;
    try {
        PrgFormCloser closer;
        // Each refusal overwrites the pointer, so the last editor reported is the one raised at
        // the end.
        const auto inEditor = [this, &refusing](const VisaOper& o) {
            AutoVisaOutcome outcome = VisaOperation(o);
            if (outcome.editor)
                refusing = qobject_cast<QWidget*>(outcome.editor.data());
            return outcome;
        };
        // The question needs a live parent: the owner, or this window if the owner has gone.
        const auto goOn = [this](const VisaOper& o, const QString& reason) {
            return batchvisaview::askGoOn(m_owner ? m_owner.data() : this, o, reason);
        };
        run = m_model.visa(result.created, inEditor, goOn, [this](int i, int n, const QString& text) {
            ShowPrgForm(this, 0, 0, text, i, n);
        });
    } catch (...) {
        if (!Options().FStayHere)
            postWindowMessage(m_owner.data(), MsgGenerated, 0, 0);
        // The hidden window would otherwise stay behind and keep the next run from starting.
        deleteLater();
        throw;
    }
    // The operation the server refused stays open for the user, as after its own automatic visa.
    if (run.refused.id > 0 && run.editorStays) {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = static_cast<int>(run.refused.id);
        p.FromGen = true;
        ShowOperOfKind(m_owner.data(), run.refused.kind, p);
    }
    // Posted before the end message is shown, with run.last as its parameter; the failure paths
    // above post 0 there.
    if (!Options().FStayHere)
        postWindowMessage(m_owner.data(), MsgGenerated, run.last, 0);
    // With 5 created and 4 visaed, the text takes 5 as its first number and 4 as its second.
    batchvisaview::showEnd(m_owner ? m_owner.data() : nullptr, aptext::ApOperListCaption,
                           aptext::CreatedCount.arg(created).arg(run.done.size()), run);
    if (refusing && refusing->isVisible()) {
        refusing->raise();
        refusing->activateWindow();
    }
    // The window is already hidden, but close() still deletes it, which lets the next run start.
    close();
}

// Starts a run unless one is open. The window has no parent, so the owner is passed to BuildList()
// and kept there as a guarded pointer.
void GenerateAPOperations(QWidget* owner, qint64 id_Oper, int mode) {
    if (mode > 0)
        return;
    if (TAPOperList* open = TAPOperList::instance()) {
        DialogService::show(MessageKind::Warning, QString(), aptext::RunOpen, MessageButton::Ok,
                            MessageButton::Ok, owner);
        // A run that is visaing has its window hidden, and then only the warning appears.
        if (open->isVisible())
            open->activateWindow();
        return;
    }
    auto* window = new TAPOperList;
    // The closer's scope ends with this block, so the progress form's closer has run before the
    // list is shown.
    try {
        PrgFormCloser closer;
        ShowPrgForm(owner, 0, 0, aptext::Generating);
        window->BuildList(owner, id_Oper);
    } catch (...) {
        // The window was never shown, so nothing would close it; left alive it would stay
        // registered and block every later run.
        delete window;
        throw;
    }
    window->show();
}

#include "moc_TAPOperList.cpp"
