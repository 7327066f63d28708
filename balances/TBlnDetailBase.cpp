/*
 * Builds the window the balance details share and leaves reading the rows to the derived classes
 * through Load and Reload. showNew fixes the order: show, load, then restore the placement, whose
 * key depends on the record that Load stores. A user's change of business leads to Reload, while
 * m_applying mutes changes made by takeRecord.
 */
#include "balances/TBlnDetailBase.h"

#include "archive/frame/TfArcLite.h"
#include "balances/model/BalanceRules.h"
#include "balances/model/BalanceTexts.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace ravel;

TBlnDetailBase::TBlnDetailBase(const QString& formName, QWidget* parent)
    : QWidget(parent, Qt::Window), m_formName(formName) {
    setObjectName(formName);
    setWindowTitle(baltext::DetailCaption);
    // Closing deletes the window, so it must be created with new and not touched by its opener
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    layout->addWidget(fBsnSelector);
    datesRow = new QHBoxLayout;
    layout->addLayout(datesRow);
    // Created here but put in no layout: the derived class places it in datesRow among its own
    // fields.
    btnReload = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    fArcLite = new TfArcLite(this);
    fArcLite->setObjectName(QStringLiteral("fArcLite"));
    fArcLite->setFilterStripVisible(true);
    layout->addWidget(fArcLite, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(baltext::Total, this));
    edTotal = new QLineEdit(this);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    bottom->addWidget(edTotal);
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setShortcut(QKeySequence(Qt::Key_Escape)); // Escape closes it, as it closes the editors
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    resize(900, 560);

    connectGuarded(btnReload, &QPushButton::clicked, this, [this] { Reload(); });
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(fBsnSelector, &TfBsnSelector::businessChanged, this, [this] {
        // Without this check, setting the chooser from a record would start a second read inside
        // the first.
        if (!m_applying)
            Reload();
    });
}

TBlnDetailBase::~TBlnDetailBase() {
    try {
        // Empty until restorePlacement has run, so a window whose load failed saves nothing. The
        // remembered key is used rather than a new one, since a reload may have replaced the
        // record.
        if (!m_placementKey.isEmpty())
            SaveFormPlacement(this, m_placementKey);
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

QString TBlnDetailBase::placementKey() const {
    // A cost report has one fixed suffix; otherwise the suffix comes from the record, which must
    // therefore be taken first.
    return RegKeyPath() + QLatin1Char('\\') + m_formName +
           (m_costReport ? baltext::CostReportKeySuffix : BalanceRules::flagsKey(m_record));
}

void TBlnDetailBase::restorePlacement() {
    m_placementKey = placementKey();
    LoadFormPlacement(this, m_placementKey);
}

void TBlnDetailBase::showNew(TBlnDetailBase* w, const TBlnDetailData& record) {
    try {
        w->show();
        // Paints at once, so the window is drawn before the load holds up the event loop.
        w->repaint();
        w->Load(record);
        w->restorePlacement();
    } catch (...) {
        // The window never reaches the user's close on this path, so it is deleted here, and the
        // error goes on to the caller.
        delete w;
        throw;
    }
}

void TBlnDetailBase::takeRecord(const TBlnDetailData& record) {
    // Uses the record's business, not the chooser's, so the columns are set up before any rows are
    // read.
    fArcLite->SetupExtDataColumns(record.id_business);
    m_record = record;
    // A record without a business leaves the chooser as it starts (on the user's only business).
    if (!record.id_business.isNull() && fBsnSelector->GetID_Bsn().toInt() != record.id_business.toInt()) {
        // The rollback puts the flag back even if the chooser throws; left set, it would keep
        // later choices by the user from reloading.
        const QScopedValueRollback<bool> applying(m_applying, true);
        fBsnSelector->SetID_Bsn(record.id_business);
    }
}

Value TBlnDetailBase::business() const {
    return fBsnSelector->GetID_Bsn();
}

bool TBlnDetailBase::businessChosen() const {
    // Having no business is -1, which fails the test, as zero does.
    return business().toInt() > 0;
}

void TBlnDetailBase::showTotal(const QString& text) {
    edTotal->setText(text);
}

QString TBlnDetailBase::totalText() const {
    return edTotal->text();
}

#include "moc_TBlnDetailBase.cpp"
