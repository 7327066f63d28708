/*
 * Lists operations between two days in one of two ways, fixed at construction. Normally the frame
 * reads its own rows for the record, and the total is worked out from them; Reload builds a
 * changed record and goes through Load again. For a cost report the rows belong to m_model, the
 * frame is bound to them from the start, and Reload changes the dates in m_record and refills
 * them.
 */
#include "balances/TBlnDetail.h"

#include "archive/frame/TfArcLite.h"
#include "balances/model/BalanceRules.h"
#include "balances/model/BalanceTexts.h"
#include "balances/model/BlnDetailModel.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/WaitCursor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace ravel;

namespace {

// Starts on today, which stays in the field when a record brings no date, since Load skips null
// dates.
QDateEdit* blnDayEdit(QWidget* parent, const char* name) {
    auto* e = new ravel::DateEdit(QDate::currentDate(), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

TBlnDetail::TBlnDetail(QWidget* parent, bool costReport)
    : TBlnDetailBase(baltext::Detail1Key, parent), m_model(*DM) {
    m_costReport = costReport;
    datesRow->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = blnDayEdit(this, "dtFrom");
    datesRow->addWidget(dtFrom);
    datesRow->addWidget(new QLabel(QStringLiteral("Дата по"), this));
    dtTo = blnDayEdit(this, "dtTo");
    datesRow->addWidget(dtTo);
    datesRow->addWidget(btnReload);
    datesRow->addStretch(1);
    // Bound once, before any rows are read; loadCostReport then refills the same dataset.
    if (costReport) {
        fArcLite->SetDataSet(&m_model.costRows());
        fArcLite->ShowSumColumns(QStringLiteral("S_IN"), baltext::CostIn, QStringLiteral("S_OUT"),
                                 baltext::CostOut, QStringLiteral("### ### ##0.00"));
    }
}

// The frame outlives the model's rows (it is a child, they are members): it lets go of them first.
TBlnDetail::~TBlnDetail() {
    fArcLite->SetDataSet(nullptr);
}

void TBlnDetail::Load(const TBlnDetailData& record) {
    if (m_costReport) {
        // Copied because the business is replaced by the fixed costing one, whatever the caller
        // passed. That is also why this branch does not ask whether a business is chosen.
        TBlnDetailData r = record;
        r.id_business = Value(names::id::CostingBusiness);
        takeRecord(r);
        if (!record.DateFrom.isNull())
            dtFrom->setDate(record.DateFrom.toDateTime().date());
        if (!record.DateTo.isNull())
            dtTo->setDate(record.DateTo.toDateTime().date());
        loadCostReport();
        return;
    }
    takeRecord(record);
    if (!record.DateFrom.isNull())
        dtFrom->setDate(record.DateFrom.toDateTime().date());
    if (!record.DateTo.isNull())
        dtTo->setDate(record.DateTo.toDateTime().date());
    // Set before the business check, so the window is titled even when nothing can be listed yet.
    setWindowTitle(BalanceRules::categoryCaption(record));
    // The record has already been kept, so choosing a business later triggers Reload, which lists
    // it then.
    if (!businessChosen())
        return;
    WaitCursor wait;
    fArcLite->LoadBlnDetail(m_record);
    showTotal(BlnDetailModel::totalText(*fArcLite->model().dataSet()));
}

void TBlnDetail::loadCostReport() {
    WaitCursor wait;
    m_model.loadCostReport(m_record);
    // Follows the refill, so that the frame's filter is applied to the new rows.
    fArcLite->ApplyLocalFilter();
}

void TBlnDetail::Reload() {
    if (m_costReport) {
        // Widened to whole days: the same day in both fields runs from its start to its end.
        m_record.DateFrom = Value(DateTime::fromQDate(dtFrom->date()).dayStart());
        m_record.DateTo = Value(DateTime::fromQDate(dtTo->date()).dayEnd());
        loadCostReport();
        return;
    }
    // A copy with the fields' current values; Load stores it as m_record and reads the rows.
    TBlnDetailData r = m_record;
    r.id_business = business();
    r.DateFrom = Value(DateTime::fromQDate(dtFrom->date()));
    r.DateTo = Value(DateTime::fromQDate(dtTo->date()));
    Load(r);
}

void ShowBlnDetail(const TBlnDetailData& record) {
    TBlnDetailBase::showNew(new TBlnDetail, record);
}

void ShowBlnDetail2ForCRep(const QString& caption, const TBlnDetailData& record) {
    auto* w = new TBlnDetail(nullptr, true);
    // The caption survives loading because the cost branch of Load does not set a title.
    w->setWindowTitle(caption);
    TBlnDetailBase::showNew(w, record);
}

#include "moc_TBlnDetail.cpp"
