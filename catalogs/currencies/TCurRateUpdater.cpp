#include "catalogs/currencies/TCurRateUpdater.h"

#include "catalogs/base/BusinessWindowState.h"
#include "catalogs/currencies/CrnTexts.h"
#include "catalogs/currencies/TURLParser.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/FormPlacement.h"
#include "core/model/RegKeyPath.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "core/qdMyFunc.h"
#include "platform/data/NumberParser.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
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

const QString TickOn = QStringLiteral("☑");
const QString TickOff = QStringLiteral("☐");

QString fixedRateText(const Value& v) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 4);
}

} // namespace

bool TRate::HasNewRate() const {
    if (NewRate.isNull())
        return false;
    return Rate.isNull() || qAbs(NewRate.toDouble() - Rate.toDouble()) > 1e-9;
}

TCurRateUpdater::TCurRateUpdater(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CurRateUpdater"));
    setWindowTitle(crn::CapRateUpdater);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->SetUID(9);
    layout->addWidget(fBsnSelector);
    auto* bar = new QToolBar(this);
    aReadRate = bar->addAction(QStringLiteral("Прочитать курс"));
    aEditRate = bar->addAction(QStringLiteral("Редактировать курс"));
    aSelectAll = bar->addAction(QStringLiteral("Выделить все"));
    aUnselectAll = bar->addAction(QStringLiteral("Снять выделение"));
    for (QAction* a : {aReadRate, aEditRate, aSelectAll, aUnselectAll})
        a->setToolTip(a->text());
    layout->addWidget(bar);
    sgRates = new StringGrid(this);
    sgRates->setFixedRows(1);
    layout->addWidget(sgRates, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(900, 500);

    m_cdsRates.setProvider(DM->rsCA, names::provider::dsRates2);
    m_cdsUrl.setProvider(DM->rsCA, names::provider::dsUrl2);
    // The grid is built with every filling; the rows follow the chosen business.
    m_state = new BusinessWindowState(fBsnSelector, RegistryKey(),
                                      {{}, [this](const Value&) { LoadRows(); }, [this] { UpdateState(); }});

    connect(aReadRate, &QAction::triggered, this, [this] { ReadRates(); });
    connect(aEditRate, &QAction::triggered, this, [this] { EditRate(); });
    connect(aSelectAll, &QAction::triggered, this, [this] { SetAllTicks(true); });
    connect(aUnselectAll, &QAction::triggered, this, [this] { SetAllTicks(false); });
    connect(btnOk, &QPushButton::clicked, this, &TCurRateUpdater::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TCurRateUpdater::reject);
    connect(sgRates, &StringGrid::cellClicked, this, [this](int col, int row) {
        if (col == 0 && row >= 1)
            ToggleTick(row - 1);
    });
    connect(sgRates, &StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            EditRate();
    });
    connect(sgRates, &StringGrid::currentCellChanged, this, [this] { UpdateState(); });
    sgRates->view()->installEventFilter(this);
    UpdateState();
}

TCurRateUpdater::~TCurRateUpdater() = default;

QString TCurRateUpdater::RegistryKey() const {
    return RegKeyPath() + QStringLiteral("\\CurRateUpdater\\TCurRateUpdater");
}

Value TCurRateUpdater::Business() const {
    if (m_state->restored())
        return m_state->business();
    return m_bsn.isNull() ? m_state->stored() : m_bsn;
}

void TCurRateUpdater::SetBusiness(const Value& bsn) {
    m_bsn = bsn;
}

void TCurRateUpdater::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_filled)
        FillRows();
}

void TCurRateUpdater::FillRows() {
    if (m_state->restored())
        LoadRows();
    else
        m_state->restore(m_bsn);
}

void TCurRateUpdater::LoadRows() {
    m_filled = true;
    m_rates.clear();
    m_cdsRates.close();
    m_cdsRates.setParam(QStringLiteral("@id_Bsn"), fBsnSelector->GetID_Bsn());
    m_cdsRates.open();
    for (m_cdsRates.first(); !m_cdsRates.eof(); m_cdsRates.next()) {
        auto r = std::make_unique<TRate>();
        r->Id_Currency = m_cdsRates.fieldByName(QStringLiteral("Id_Currency"))->value();
        r->Name = m_cdsRates.fieldByName(QStringLiteral("Name"))->asString();
        r->ShortName = m_cdsRates.fieldByName(QStringLiteral("ShortName"))->asString();
        r->ISOCode = m_cdsRates.fieldByName(QStringLiteral("ISOCode"))->asString().trimmed().toUpper();
        r->NumberCode = m_cdsRates.fieldByName(QStringLiteral("NumberCode"))->asString();
        r->Units = m_cdsRates.fieldByName(QStringLiteral("Value"))->asInteger();
        r->Rate = m_cdsRates.fieldByName(QStringLiteral("Rate"))->value();
        r->FastAccess = m_cdsRates.fieldByName(QStringLiteral("FastAccess"))->asBoolean();
        r->AvForPay = m_cdsRates.fieldByName(QStringLiteral("AvForPay"))->asBoolean();
        m_rates.push_back(std::move(r));
    }
    ShowRows();
}

// A page row names its currency by the exact ISO code: a short or empty code must not take the rate of
// the first code that merely contains it.
int TCurRateUpdater::RowOfISO(const QString& iso) const {
    const QString key = iso.trimmed().toUpper();
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rates.size(); ++i)
        if (m_rates[i]->ISOCode == key)
            return static_cast<int>(i);
    return -1;
}

void TCurRateUpdater::ReadRates() {
    const Value bsn = fBsnSelector->GetID_Bsn();
    if (bsn.isNull() || bsn.toInt() <= 0) {
        DialogService::show(MessageKind::Warning, crn::CapNoBusinessForRates, crn::TxtNoBusinessForRates,
                            MessageButton::Ok);
        return;
    }
    QStringList sources;
    for (auto& r : m_rates)
        r->Texts.clear();
    TURLParser parser;
    try {
        m_cdsUrl.close();
        m_cdsUrl.setParam(QStringLiteral("@id_Bsn"), bsn);
        m_cdsUrl.open();
        for (m_cdsUrl.first(); !m_cdsUrl.eof(); m_cdsUrl.next()) {
            const QString name = m_cdsUrl.fieldByName(QStringLiteral("Name"))->asString();
            const Value idUrl = m_cdsUrl.fieldByName(QStringLiteral("Id_URL"))->value();
            auto col = [this](const char* field) {
                return static_cast<int>(m_cdsUrl.fieldByName(QLatin1String(field))->asInteger()) - 1;
            };
            const int cName = col("ColName"), cIso = col("ColISO"), cCode = col("ColCode"),
                      cRate = col("ColRate"), cPieces = col("ColPieces");
            if (!parser.Load(m_cdsUrl.fieldByName(QStringLiteral("URL"))->asString()))
                throw Error(crn::TxtPageLoadError + name);
            const TTableGrid table = parser.GetTable(
                static_cast<int>(m_cdsUrl.fieldByName(QStringLiteral("UseTable"))->asInteger()));
            if (!table)
                throw Error(crn::TxtPageParseError + name);
            const int width = table->isEmpty() ? 0 : static_cast<int>(table->first().size());
            for (int c : {cName, cIso, cCode, cRate, cPieces})
                if (c < 0 || c >= width)
                    throw Error(crn::TxtPageParseError + name);
            sources << name;
            for (int i = 1; i < table->size(); ++i) {
                const QStringList& cells = table->at(i);
                const QString iso = cells.at(cIso).trimmed().toUpper();
                if (iso.isEmpty())
                    continue;
                int row = RowOfISO(iso);
                if (row < 0) {
                    m_rates.push_back(std::make_unique<TRate>());
                    row = RowCount() - 1;
                }
                TRate& r = Row(row);
                r.Texts << cells.at(cRate);
                // Pages group large unit counts ("10 000"); a cell that is no number counts as none.
                qint64 units = 0;
                NumberParser().readInteger(cells.at(cPieces), &units);
                const double pageRate = TextToFloatLoose(cells.at(cRate));
                if (!r.Id_Currency.isNull()) {
                    m_cdsRates.locate(QStringLiteral("Id_Currency"), {r.Id_Currency});
                    if (m_cdsRates.fieldByName(QStringLiteral("id_URL"))->value().toInt() == idUrl.toInt() &&
                        pageRate > 0)
                        // The page may quote another number of units than the currency keeps.
                        r.NewRate = units > 0 && units != r.Units ? pageRate * r.Units / units : pageRate;
                } else {
                    r.Name = cells.at(cName);
                    r.ShortName = cells.at(cIso);
                    r.ISOCode = iso;
                    r.NumberCode = cells.at(cCode);
                    r.Units = units;
                    r.NewRate = pageRate > 0 ? Value(pageRate) : Value();
                }
            }
        }
    } catch (...) {
        m_sources = sources;
        ShowRows();
        throw;
    }
    m_sources = sources;
    ShowRows();
    DialogService::show(MessageKind::Information, crn::CapRatesRead, crn::TxtRatesRead, MessageButton::Ok);
}

void TCurRateUpdater::ShowRows() {
    const QStringList headers{
        QStringLiteral("   "),       QStringLiteral("Наименование"),    QStringLiteral("ISO"),
        QStringLiteral("Цифр. код"), QStringLiteral("Единиц к обмену"), QStringLiteral("Тек. курс"),
        QStringLiteral("Новый курс")};
    sgRates->setColCount(FixedColumns + static_cast<int>(m_sources.size()));
    sgRates->setRowCount(RowCount() + 1);
    sgRates->setFixedRows(1);
    sgRates->clearCells();
    for (int c = 0; c < headers.size(); ++c)
        AutoSizeGridCols(*sgRates, c, 0, -1, headers.at(c));
    for (int c = 0; c < m_sources.size(); ++c)
        AutoSizeGridCols(*sgRates, FixedColumns + c, 0, -1, m_sources.at(c));
    for (int i = 0; i < RowCount(); ++i) {
        const TRate& r = Row(i);
        const int row = i + 1;
        const QStringList cells{r.Checked ? TickOn : TickOff,
                                r.Name,
                                r.ISOCode,
                                r.NumberCode,
                                QString::number(r.Units),
                                fixedRateText(r.Rate),
                                fixedRateText(r.NewRate)};
        for (int c = 0; c < cells.size(); ++c)
            AutoSizeGridCols(*sgRates, c, row, -1, cells.at(c));
        for (int t = 0; t < r.Texts.size() && FixedColumns + t < sgRates->colCount(); ++t)
            AutoSizeGridCols(*sgRates, FixedColumns + t, row, -1, r.Texts.at(t));
        const QColor text = r.Id_Currency.isNull() ? QColor(Qt::gray) : QColor(Qt::black);
        for (int c = 0; c < sgRates->colCount(); ++c)
            sgRates->setCellFontColor(c, row, text);
        if (r.HasNewRate())
            sgRates->setCellFontColor(6, row, Qt::red);
    }
    UpdateState();
}

void TCurRateUpdater::ToggleTick(int row) {
    if (row < 0 || row >= RowCount())
        return;
    Row(row).Checked = !Row(row).Checked;
    sgRates->setCell(0, row + 1, Row(row).Checked ? TickOn : TickOff);
    UpdateState();
}

void TCurRateUpdater::SetAllTicks(bool on) {
    for (auto& r : m_rates)
        r->Checked = on;
    ShowRows();
}

void TCurRateUpdater::EditRate() {
    const int row = sgRates->currentRow() - 1;
    if (row < 0 || row >= RowCount())
        return;
    TRate& r = Row(row);
    QString text = r.NewRate.isNull() ? QString() : QString::number(r.NewRate.toDouble(), 'g', 12);
    // The box comes back with what was typed until it reads as a rate the server takes, or the user gives up.
    for (;;) {
        if (!InputBoxEx(crn::CapRateInput + r.Name, crn::TxtRateLabel, text, QString(), true, this))
            return;
        if (text.trimmed().isEmpty()) {
            r.NewRate = Value();
            break;
        }
        double rate = 0;
        const NumberParser::Status status = NumberParser().readDouble(text, &rate);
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
    sgRates->setCurrentCell(6, row + 1);
}

bool TCurRateUpdater::OkEnabled() const {
    for (const auto& r : m_rates)
        if (r->Checked && r->HasNewRate())
            return true;
    return false;
}

void TCurRateUpdater::UpdateState() {
    btnOk->setEnabled(OkEnabled());
    const int row = sgRates->currentRow() - 1;
    aEditRate->setEnabled(row >= 0 && row < RowCount());
}

bool TCurRateUpdater::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleTick(sgRates->currentRow() - 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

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
    if (m_failedRow >= 0)
        sgRates->setCurrentCell(6, m_failedRow + 1);
    DialogService::show(MessageKind::Error, crn::CapRatesNotSaved, m_saveError, MessageButton::Ok,
                        MessageButton::Ok, this);
}

bool TCurRateUpdater::SaveRates() {
    WaitCursor wait;
    m_saveError.clear();
    m_failedRow = -1;
    const Value bsn = fBsnSelector->GetID_Bsn();
    // The ids of added currencies count only once the whole transaction is committed.
    std::vector<std::pair<TRate*, Value>> added;
    try {
        ServerTransGuard trans(DM->rsCA);
        for (size_t i = 0; i < m_rates.size(); ++i) {
            TRate& r = *m_rates[i];
            if (!r.Checked || !r.HasNewRate())
                continue;
            m_failedRow = static_cast<int>(i);
            if (!r.Id_Currency.isNull()) {
                // The business names whose rate of a shared currency this is.
                QVector<Value> args{r.Id_Currency, r.NewRate.toDouble(), bsn};
                if (DM->rsCA->call(names::method::CurrencyEditRate, args).toInt() != 1) {
                    m_saveError = crn::TxtRateRefused.arg(r.Name);
                    return false;
                }
            } else {
                QVector<Value> args{r.Name,  r.ShortName,          r.ISOCode, r.NumberCode, false,
                                    r.Units, r.NewRate.toDouble(), true,      Value(),      bsn};
                const Value id = DM->rsCA->call(names::method::CurrencyAdd_2, args);
                if (id.isNull() || id.toInt() <= 0) {
                    m_saveError = crn::TxtCurrencyRefused.arg(r.Name);
                    return false;
                }
                added.emplace_back(&r, id);
            }
        }
        m_failedRow = -1;
        trans.Commit();
    } catch (const Error& e) {
        m_saveError = crn::TxtRatesNotSaved + e.message();
        return false;
    }
    for (auto& [r, id] : added)
        r->Id_Currency = id;
    return true;
}

void UpdateRates() {
    DM->CheckRight(func::Currencies, Value());
    TCurRateUpdater w;
    if (runModal(w) == QDialog::Accepted)
        DialogService::show(MessageKind::Information, crn::CapRatesSaved, crn::TxtRatesSaved,
                            MessageButton::Ok);
}
