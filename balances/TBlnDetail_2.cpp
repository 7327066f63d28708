/*
 * Shows one category's operations up to a single moment, with a picker, a reload button and a
 * total. Load places the record's moment in the picker and then reads it back for the query, while
 * Reload builds a record from the picker and the chosen business and hands it to Load. The grid
 * works on rows owned by the model, so it is pointed at them again after a load.
 */
#include "balances/TBlnDetail_2.h"

#include "archive/frame/TfArcLite.h"
#include "balances/MomentPicker.h"
#include "balances/model/BalanceRules.h"
#include "balances/model/BalanceTexts.h"
#include "core/TDM.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

TBlnDetail_2::TBlnDetail_2(QWidget* parent) : TBlnDetailBase(baltext::Detail2Key, parent), m_model(*DM) {
    dpTo = new MomentPicker(QStringLiteral("To"), QStringLiteral("Дата"), true, this);
    datesRow->addWidget(dpTo);
    datesRow->addWidget(btnReload);
    datesRow->addStretch(1);
    dpTo->setState(MomentPickerState{false, QDate::currentDate(), false, QTime::currentTime()});
    fArcLite->SetDataSet(&m_model.categoryRows());
}

// The frame outlives the model's rows (it is a child, they are members): it lets go of them first.
TBlnDetail_2::~TBlnDetail_2() {
    fArcLite->SetDataSet(nullptr);
}

Value TBlnDetail_2::asOf() const {
    return dpTo->moment(true);
}

void TBlnDetail_2::Load(const TBlnDetailData& record) {
    takeRecord(record);
    dpTo->setMoment(record.DateTo, true, true);
    setWindowTitle(BalanceRules::categoryCaption(record));
    // Without a chosen business the picker and caption already follow the record, but this method
    // leaves the rows and total as they were.
    if (!businessChosen())
        return;
    WaitCursor wait;
    TBlnDetailData r = m_record;
    r.id_business = business();
    m_model.loadCategory(r, asOf());
    fArcLite->SetDataSet(&m_model.categoryRows());
    fArcLite->ApplyLocalFilter();
    showTotal(BlnDetailModel::totalText(m_model.categoryRows()));
}

void TBlnDetail_2::Reload() {
    TBlnDetailData r = m_record;
    r.id_business = business();
    r.DateFrom = Value();
    r.DateTo = asOf();
    Load(r);
}

void ShowBlnDetail2(const TBlnDetailData& record) {
    TBlnDetailBase::showNew(new TBlnDetail_2, record);
}

#include "moc_TBlnDetail_2.cpp"
