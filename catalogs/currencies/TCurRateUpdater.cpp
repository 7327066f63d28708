/*
 * Shows the currencies of a chosen business with their current rates, reads new rates from the
 * sources and saves the ticked ones. The rows live in m_model, and the grid is a picture of them
 * that ShowRows() rebuilds after a load, a reading or an edit. The business comes from the
 * selector through m_state, whose callbacks load the rows and refresh the buttons. Model row i is
 * grid row i + 1, because grid row 0 holds the titles. Saving happens inside accept(), while the
 * window is still open.
 */
#include "catalogs/currencies/TCurRateUpdater.h"

#include "catalogs/base/BusinessWindowState.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The tick is drawn as text in column 0; the state itself is the row's Checked flag, and the cell
// must be rewritten whenever the flag changes.
const QString TickOn = QStringLiteral("☑");
const QString TickOff = QStringLiteral("☐");

QString fixedRateText(const Value& v) {
    return DisplayFormat::formatValue(v, QStringLiteral("0.0000"));
}

} // namespace

// The widgets are created before m_state because its callbacks use the grid, the OK button and the
// edit action. The final UpdateState() sets the buttons for a window that may still have no rows.
TCurRateUpdater::TCurRateUpdater(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("CurRateUpdater"));
    setWindowTitle(crn::CapRateUpdater);
    // CustomizeWindowHint switches off the default title bar buttons, so the window shows a title
    // without the usual close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    fBsnSelector->SetUID(9);
    layout->addWidget(fBsnSelector);
    auto* bar = new QToolBar(this);
    aReadRate = bar->addAction(QStringLiteral("Прочитать курс"));
    aEditRate = bar->addAction(QStringLiteral("Редактировать курс"));
    aSelectAll = bar->addAction(QStringLiteral("Выделить все"));
    aUnselectAll = bar->addAction(QStringLiteral("Снять выделение"));
    aReadRate->setObjectName(QStringLiteral("aReadRate"));
    aEditRate->setObjectName(QStringLiteral("aEditRate"));
    aSelectAll->setObjectName(QStringLiteral("aSelectAll"));
    aUnselectAll->setObjectName(QStringLiteral("aUnselectAll"));
    for (QAction* a : {aReadRate, aEditRate, aSelectAll, aUnselectAll})
        a->setToolTip(a->text());
    layout->addWidget(bar);
    sgRates = new StringGrid(this);
    sgRates->setObjectName(QStringLiteral("sgRates"));
    sgRates->setFixedRows(1);
    layout->addWidget(sgRates, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(900, 500);

    // The grid is built with every filling; the rows follow the chosen business.
    m_state = new BusinessWindowState(fBsnSelector, RegistryKey(),
                                      {{}, [this](const Value&) { LoadRows(); }, [this] { UpdateState(); }});

    connectGuarded(aReadRate, &QAction::triggered, this, [this] { ReadRates(); });
    connectGuarded(aEditRate, &QAction::triggered, this, [this] { EditRate(); });
    connectGuarded(aSelectAll, &QAction::triggered, this, [this] { SetAllTicks(true); });
    connectGuarded(aUnselectAll, &QAction::triggered, this, [this] { SetAllTicks(false); });
    connectGuarded(btnOk, &QPushButton::clicked, this, &TCurRateUpdater::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &TCurRateUpdater::reject);
    // A click counts as a tick only in column 0 and below the titles. Grid row 3 is model row 2,
    // hence the minus one.
    connectGuarded(sgRates, &StringGrid::cellClicked, this, [this](int col, int row) {
        if (col == 0 && row >= 1)
            ToggleTick(row - 1);
    });
    connectGuarded(sgRates, &StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            EditRate();
    });
    connectGuarded(sgRates, &StringGrid::currentCellChanged, this, [this] { UpdateState(); });
    // The key presses arrive at the grid's inner table view, so the filter for the space key is
    // installed there and not on the grid.
    sgRates->view()->installEventFilter(this);
    UpdateState();
}

TCurRateUpdater::~TCurRateUpdater() = default;

QString TCurRateUpdater::RegistryKey() const {
    return RegKeyPath() + QStringLiteral("\\CurRateUpdater\\TCurRateUpdater");
}

// Once the business has been restored, the window's state decides. Before that, a business set by
// SetBusiness() wins over the stored one.
Value TCurRateUpdater::Business() const {
    if (m_state->restored())
        return m_state->business();
    return m_bsn.isNull() ? m_state->stored() : m_bsn;
}

// Must be called before the first filling to have an effect: FillRows() hands the value over just
// when the state has not been restored yet.
void TCurRateUpdater::SetBusiness(const Value& bsn) {
    m_bsn = bsn;
}

void TCurRateUpdater::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; the flag keeps a later show from loading again and
    // discarding rates that were read or typed.
    if (!m_filled)
        FillRows();
}

// The first call restores the business, and the rows then come through the LoadRows() callback
// given to m_state. Later calls reload the rows directly.
void TCurRateUpdater::FillRows() {
    if (m_state->restored())
        LoadRows();
    else
        m_state->restore(m_bsn);
}

void TCurRateUpdater::LoadRows() {
    // Set before the load, so a load that throws is not started again by the next show event.
    m_filled = true;
    m_model.load(fBsnSelector->GetID_Bsn());
    ShowRows();
}

void TCurRateUpdater::ReadRates() {
    const Value bsn = fBsnSelector->GetID_Bsn();
    // Rates are read for one particular business, so Null, 0 and negative ids are turned away
    // before any source is contacted.
    if (bsn.isNull() || bsn.toInt() <= 0) {
        DialogService::show(MessageKind::Warning, crn::CapNoBusinessForRates, crn::TxtNoBusinessForRates,
                            MessageButton::Ok);
        return;
    }
    // A source may fail after others have been read. The grid is redrawn first so the rates
    // already in the model become visible, then the same exception goes on to the caller and the
    // success message is skipped.
    try {
        m_model.readRates(bsn);
    } catch (...) {
        ShowRows();
        throw;
    }
    ShowRows();
    DialogService::show(MessageKind::Information, crn::CapRatesRead, crn::TxtRatesRead, MessageButton::Ok);
}

// Rebuilds the whole grid from the model. Titles and cells go through AutoSizeGridCols() with
// limit -1, so a column ends up wide enough for its longest text.
void TCurRateUpdater::ShowRows() {
    const QStringList headers{
        QStringLiteral("   "),       QStringLiteral("Наименование"),    QStringLiteral("ISO"),
        QStringLiteral("Цифр. код"), QStringLiteral("Единиц к обмену"), QStringLiteral("Тек. курс"),
        QStringLiteral("Новый курс")};
    const QStringList& sources = m_model.sources();
    // The seven fixed columns come first and one column per source follows: with 2 sources there
    // are 9 columns, and the sources take 7 and 8.
    sgRates->setColCount(FixedColumns + static_cast<int>(sources.size()));
    sgRates->setRowCount(RowCount() + 1);
    sgRates->setFixedRows(1);
    sgRates->clearCells();
    for (int c = 0; c < headers.size(); ++c)
        AutoSizeGridCols(*sgRates, c, 0, -1, headers.at(c));
    for (int c = 0; c < sources.size(); ++c)
        AutoSizeGridCols(*sgRates, FixedColumns + c, 0, -1, sources.at(c));
    for (int i = 0; i < RowCount(); ++i) {
        const TRate& r = Row(i);
        const int row = i + 1;
        // The order must match the titles above. The new rate has to stay in column 6, which the
        // red colour, EditRate() and accept() address by number.
        const QStringList cells{r.Checked ? TickOn : TickOff,
                                r.Name,
                                r.ISOCode,
                                r.NumberCode,
                                QString::number(r.Units),
                                fixedRateText(r.Rate),
                                fixedRateText(r.NewRate)};
        for (int c = 0; c < cells.size(); ++c)
            AutoSizeGridCols(*sgRates, c, row, -1, cells.at(c));
        // The column bound guards against more texts than source columns: with 9 columns, texts 0
        // and 1 go to columns 7 and 8 and a third is left out.
        for (int t = 0; t < r.Texts.size() && FixedColumns + t < sgRates->colCount(); ++t)
            AutoSizeGridCols(*sgRates, FixedColumns + t, row, -1, r.Texts.at(t));
        // A row without a currency id is greyed.
        const QColor text = r.Id_Currency.isNull() ? QColor(Qt::gray) : QColor(Qt::black);
        for (int c = 0; c < sgRates->colCount(); ++c)
            sgRates->setCellFontColor(c, row, text);
        // Has to follow the loop that colours the whole row, or the red of the new rate would be
        // painted over.
        if (r.HasNewRate())
            sgRates->setCellFontColor(6, row, Qt::red);
    }
    UpdateState();
}

// Takes a model row. The space key may pass -1 when the titles are current, or -2 when no cell is,
// and the range check ignores both. One cell is rewritten instead of the whole grid.
void TCurRateUpdater::ToggleTick(int row) {
    if (row < 0 || row >= RowCount())
        return;
    Row(row).Checked = !Row(row).Checked;
    sgRates->setCell(0, row + 1, Row(row).Checked ? TickOn : TickOff);
    UpdateState();
}

void TCurRateUpdater::SetAllTicks(bool on) {
    for (int i = 0; i < RowCount(); ++i)
        Row(i).Checked = on;
    ShowRows();
}

// Works on the grid's current row and changes the model only once a text has been accepted;
// cancelling the box leaves the old new rate in place.
void TCurRateUpdater::EditRate() {
    const int row = sgRates->currentRow() - 1;
    if (row < 0 || row >= RowCount())
        return;
    TRate& r = Row(row);
    QString text = DisplayFormat::formatValue(r.NewRate, QString());
    // The box comes back with what was typed until it reads as a rate the server takes, or the user gives up.
    for (;;) {
        if (!InputBoxEx(crn::CapRateInput + r.Name, crn::TxtRateLabel, text, QString(), true, this))
            return;
        // A blank text is a valid answer: it removes the new rate by setting it to Null.
        if (text.trimmed().isEmpty()) {
            r.NewRate = Value();
            break;
        }
        double rate = 0;
        const NumberParser::Status status = NumberParser().readDouble(text, &rate);
        // Text that is no number gets the parser's own message, while a number such as 0 or -1.5
        // gets the message about a rate that is not positive. An empty problem means the rate is
        // accepted.
        const QString problem = status != NumberParser::Status::Number ? NumberParser::message(status, text)
                                : rate <= 0                            ? crn::TxtRateNotPositive
                                                                       : QString();
        if (problem.isEmpty()) {
            r.NewRate = rate;
            break;
        }
        DialogService::show(MessageKind::Error, crn::CapRateInput + r.Name, problem, MessageButton::Ok,
                            MessageButton::Ok, this);
    }
    ShowRows();
    // Puts the cursor back on the edited rate after the rebuild; model row 2 is grid row 3.
    sgRates->setCurrentCell(6, row + 1);
}

bool TCurRateUpdater::OkEnabled() const {
    return m_model.anyToSave();
}

// OK depends on the model and the edit action on the current row, so this runs after ticks, after
// rebuilds and when the current cell moves.
void TCurRateUpdater::UpdateState() {
    btnOk->setEnabled(OkEnabled());
    const int row = sgRates->currentRow() - 1;
    aEditRate->setEnabled(row >= 0 && row < RowCount());
}

// Space toggles the current row whatever column is current. Returning true keeps the table view
// from acting on the key too.
bool TCurRateUpdater::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleTick(sgRates->currentRow() - 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Three answers lead three ways: No closes without saving, Cancel returns to the window, and Yes
// goes on to the save.
void TCurRateUpdater::accept() {
    const MessageButton b =
        DialogService::show(MessageKind::Confirmation, crn::CapSaveNewRates, crn::TxtSaveNewRates,
                            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    if (b == MessageButton::No) {
        QDialog::reject();
        return;
    }
    if (b != MessageButton::Yes)
        return;
    // Saved while the rows are still on screen: a refusal is told and the user can mend the row.
    if (SaveRates()) {
        QDialog::accept();
        return;
    }
    // Moves to the new rate of the row that stopped the save; a negative index means there is no
    // such row to point at.
    if (m_model.failedRow() >= 0)
        sgRates->setCurrentCell(6, m_model.failedRow() + 1);
    const auto show = [this](const QString& text) {
        DialogService::show(MessageKind::Error, crn::CapRatesNotSaved, text, MessageButton::Ok,
                            MessageButton::Ok, this);
    };
    // Without a stored exception the model has refused the save itself, and its own text is
    // enough. Otherwise the exception is passed on for reporting below.
    if (!m_model.failure()) {
        show(m_model.error());
        return;
    }
    // An error that stopped the save is logged and worded as every other, in this window's words.
    GuardedApplication::reportException(m_model.failure(), [&show](const QString& text) {
        show(DialogService::joined(crn::TxtRatesNotSaved, text));
    });
}

// The business is taken from the selector at the moment of saving; the rows belong to it because a
// change of business reloads them.
bool TCurRateUpdater::SaveRates() {
    WaitCursor wait;
    return m_model.save(fBsnSelector->GetID_Bsn());
}

void UpdateRates() {
    // Asked before the window is built. No result is tested here, so a missing right can stop the
    // call only by an exception.
    DM->CheckRight(func::Currencies, Value());
    TCurRateUpdater w;
    // Accepted means accept() has already saved, so just the message remains. Answering No there
    // ends as a rejection and shows nothing.
    if (runModal(w) == QDialog::Accepted)
        DialogService::show(MessageKind::Information, crn::CapRatesSaved, crn::TxtRatesSaved,
                            MessageButton::Ok);
}

#include "moc_TCurRateUpdater.cpp"
