/*
 * Shows the archiving runs of one business in a grid and carries out the commands on them:
 * archive, delete, export to files, restore from files. SetBusiness points the model at a
 * business, the grid shows the model's cdsList, and a reset of that dataset brings updateActions,
 * which enables the commands that make sense. The command methods share one shape: get the missing
 * input, do the model's work under a wait cursor and progress form, then report. Each takes its
 * input as an argument or asks for it, except deletion, which uses the grid's current run.
 */
#include "archive/exchange/TfArc_Oper.h"

#include "archive/exchange/ExchangeDialogs.h"
#include "archive/exchange/GridColumns.h"
#include "archive/exchange/TArcImp.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/input/InputBoxes.h"
#include "core/input/TPrgForm.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QDateTime>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Anything but an explicit Yes counts as a refusal, and No is the default button.
bool askYes(QWidget* owner, const QString& text) {
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, text,
                               MessageButton::Yes | MessageButton::No, MessageButton::No,
                               owner) == MessageButton::Yes;
}

} // namespace

TfArc_Oper::TfArc_Oper(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fArc_Oper1"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_actions.aRefresh = ToolBar1->addAction(QStringLiteral("Обновить"), this, [this] { m_model.Reload(); });
    m_actions.aRefresh->setObjectName(QStringLiteral("aRefresh"));
    m_actions.aAdd = new QAction(QStringLiteral("Архивировать операции"), this);
    m_actions.aAdd->setObjectName(QStringLiteral("aAdd"));
    m_actions.aDel = new QAction(QStringLiteral("Удалить архив"), this);
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aSave = new QAction(QStringLiteral("Экспортировать архив операций"), this);
    m_actions.aSave->setObjectName(QStringLiteral("aSave"));
    m_actions.aLoad = new QAction(QStringLiteral("Импортировать архив операций"), this);
    m_actions.aLoad->setObjectName(QStringLiteral("aLoad"));
    connectGuarded(m_actions.aAdd, &QAction::triggered, this, [this] { AddClick(); });
    connectGuarded(m_actions.aDel, &QAction::triggered, this, [this] { DelClick(); });
    connectGuarded(m_actions.aSave, &QAction::triggered, this, [this] { SaveClick(); });
    connectGuarded(m_actions.aLoad, &QAction::triggered, this, [this] { LoadClick(); });
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // The grid works straight on the model's dataset, so a reload by the model shows without
    // copying rows.
    RxDBGrid1->setDataSet(&m_model.cdsList);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(true);
    RxDBGrid1->setAutoSort(true);
    m_actions.aExcel = new QAction(QStringLiteral("Экспорт в Excel"), this);
    m_actions.aExcel->setObjectName(QStringLiteral("aExcel"));
    // The title is put together when the command runs, so it carries the name last given to
    // SetBusiness.
    connectGuarded(m_actions.aExcel, &QAction::triggered, this,
                   [this] { ExportRxGridToExcel(*RxDBGrid1, ExchangeTexts::ArcListTitle + m_businessName); });
    m_actions.aSelectAll = new QAction(QStringLiteral("Выделить все"), this);
    m_actions.aSelectAll->setObjectName(QStringLiteral("aSelectAll"));
    m_actions.aSelectAll->setShortcut(QKeySequence::SelectAll);
    // Limits the shortcut to the focus being in the grid, so it does not take Select All from
    // other controls in the host window.
    m_actions.aSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connectGuarded(m_actions.aSelectAll, &QAction::triggered, RxDBGrid1, &DataGrid::selectAllRows);
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // These four form the grid's context menu. aSave and aLoad are placed neither here nor on the
    // toolbar; the owner reaches them through actions().
    RxDBGrid1->addActions({m_actions.aAdd, m_actions.aDel, m_actions.aExcel, m_actions.aSelectAll});
    DataGridColumn date = titledColumn(QStringLiteral("ArcDate"), QStringLiteral("Дата архива"));
    date.displayFormat = DisplayFormat::DateShape;
    DataGridColumn created = titledColumn(QStringLiteral("DateCreateArc"), QStringLiteral("Дата создания"));
    created.displayFormat = DisplayFormat::DateTimeShape;
    RxDBGrid1->setColumns({date, titledColumn(QStringLiteral("FIO"), QStringLiteral("Создал")), created});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(RxDBGrid1, 1);
    // A reset of the list can change whether there are runs, so the commands are checked again
    // each time.
    connectGuarded(&m_model.cdsList, &ClientDataSet::dataReset, this, &TfArc_Oper::updateActions);
    // Sets the starting state, before a business has been given.
    updateActions();
}

// A new run and an export need a business; deletion and the spreadsheet need at least one run in
// the list. Restoring and refreshing are not tied to either.
void TfArc_Oper::updateActions() {
    m_actions.aAdd->setEnabled(m_model.business() > 0);
    m_actions.aSave->setEnabled(m_model.business() > 0);
    m_actions.aDel->setEnabled(m_model.hasRuns());
    m_actions.aExcel->setEnabled(m_model.hasRuns());
}

void TfArc_Oper::SetBusiness(qint64 business, const QString& name) {
    m_businessName = name;
    m_model.SetBusiness(business);
    // Called after the model has its new business, since the check reads it from there.
    updateActions();
}

// Archives the operations before a date. An invalid date opens the date box, filled in with the
// model's default counted from today.
void TfArc_Oper::AddClick(const QDate& date) {
    QDate before = date;
    if (!before.isValid()) {
        Value v(DateTime::fromQDate(ArcOperModel::defaultArcDate(QDate::currentDate())));
        // The box hands its answer back in v; a cancel or an emptied date ends the command with
        // nothing done.
        if (!InputBoxDate(this, ExchangeTexts::ArcCapDate, ExchangeTexts::ArcAskDate, v) || v.isNull())
            return;
        before = v.asDateTime().toQDateTime().date();
    }
    // Stays 0 unless the model returns a run; the closing message tells a run made from nothing to
    // archive by this number.
    qint64 run = 0;
    try {
        // The helpers end with the try block, before the catch body shows its message.
        WaitCursor wait;
        PrgFormCloser closer;
        ShowPrgForm(this, -1, 0, ExchangeTexts::ArcRunning);
        run = m_model.Archive(before);
    } catch (const Error&) {
        GuardedApplication::reportCurrentException([this](const QString& message) {
            DialogService::error(DialogService::joined(ExchangeTexts::ArcFailed, message),
                                 ExchangeTexts::CapArc, this);
        });
        // Reads the list again after a failure, so the grid shows the runs as they are stored now.
        m_model.Reload();
        updateActions();
        return;
    }
    updateActions();
    DialogService::information(run > 0 ? ExchangeTexts::ArcDone : ExchangeTexts::ArcNothing, QString(), this);
}

void TfArc_Oper::DelClick() {
    const qint64 run = m_model.currentRun();
    // The conditions are tested left to right: without a current run nothing is asked, and the
    // second question comes only after a Yes to the first.
    if (run <= 0 || !askYes(this, ExchangeTexts::ArcAskDel) || !askYes(this, ExchangeTexts::ArcAskDel2))
        return;
    {
        // The inner block ends the wait cursor and the progress form before the closing message
        // opens, also when ClearRun throws.
        WaitCursor wait;
        PrgFormCloser closer;
        ShowPrgForm(this, -1, 0, ExchangeTexts::ArcDeleting);
        m_model.ClearRun(run);
    }
    updateActions();
    DialogService::information(ExchangeTexts::ArcDeleted, QString(), this);
}

void TfArc_Oper::SaveClick(const QString& path) {
    const QString chosen =
        path.isEmpty()
            ? ExchangeDialogs::askSaveFile(this, ExchangeTexts::ArcExporting, ExchangeTexts::AexFilter,
                                           QStringLiteral("aex"),
                                           ArcOperModel::defaultExportName(QDateTime::currentDateTime()))
            : path;
    // No file chosen means no export, and the archive is not even counted.
    if (chosen.isEmpty())
        return;
    // Counted once, for the notice below and for ExportFiles, which gets the same count.
    const ArcOperModel::Count count = m_model.CountArchived();
    // The user is told beforehand that several files will be written. A count equal to
    // OpersPerFile brings no notice; one more does.
    if (count.count > ArcOperModel::OpersPerFile)
        DialogService::information(ExchangeTexts::ArcSplit.arg(count.count).arg(ArcOperModel::OpersPerFile),
                                   QString(), this);
    {
        WaitCursor wait;
        PrgFormCloser closer;
        // The model calls back with its progress, which redraws the form. The counters are 64-bit
        // there and int in the form, hence the casts.
        m_model.ExportFiles(chosen, count, [this](qint64 done, qint64 total) {
            ShowPrgForm(this, static_cast<int>(done), static_cast<int>(total), ExchangeTexts::ArcExporting);
        });
    }
    DialogService::information(ExchangeTexts::ArcExportDone, QString(), this);
}

void TfArc_Oper::LoadClick(const QStringList& files) {
    QStringList chosen = files;
    if (chosen.isEmpty()) {
        // The dialog lives on the stack, so its list is copied out before the block ends.
        TArcImp dialog(this);
        if (runModal(dialog) != QDialog::Accepted)
            return;
        chosen = dialog.files();
    }
    try {
        WaitCursor wait;
        PrgFormCloser closer;
        // Files are restored one after another in list order. An Error from one ends the loop, so
        // those after it are not tried; a single closer serves the whole series.
        for (int i = 0; i < chosen.size(); ++i)
            m_model.RestoreFile(chosen[i], [this, i, &chosen](qint64 done, qint64 total) {
                // Passes the progress within the file and the file's place in the series, counted
                // from zero: the second of three files gives 1 and 3.
                ShowPrgForm(this, static_cast<int>(done), static_cast<int>(total),
                            ExchangeTexts::ProgressFill, i, static_cast<int>(chosen.size()));
            });
    } catch (const Error&) {
        GuardedApplication::reportCurrentException([this](const QString& message) {
            DialogService::error(DialogService::joined(ExchangeTexts::ArcImpFailed, message),
                                 ExchangeTexts::ArcImpCaption, this);
        });
        return;
    }
    DialogService::information(ExchangeTexts::ArcImpDone, QString(), this);
}

#include "moc_TfArc_Oper.cpp"
