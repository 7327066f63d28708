/*
 * Shows the operations of one balance row between two moments, each with its own picker. Load
 * takes the record, moves both pickers to its moments and queries with what they then show. Reload
 * goes the other way: it writes the pickers and the chosen business into a copy of the record and
 * passes that to Load.
 */
#include "balances/TBlnDetail_3.h"

#include "archive/frame/TfArcLite.h"
#include "balances/MomentPicker.h"
#include "balances/model/BalanceTexts.h"
#include "core/TDM.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

TBlnDetail_3::TBlnDetail_3(QWidget* parent) : TBlnDetailBase(baltext::Detail3Key, parent), m_model(*DM) {
    dpFrom = new MomentPicker(QStringLiteral("From"), QStringLiteral("Дата c"), true, this);
    dpTo = new MomentPicker(QStringLiteral("To"), QStringLiteral("Дата"), true, this);
    datesRow->addWidget(dpFrom);
    datesRow->addWidget(dpTo);
    datesRow->addWidget(btnReload);
    datesRow->addStretch(1);
    const MomentPickerState none{false, QDate::currentDate(), false, QTime::currentTime()};
    dpFrom->setState(none);
    dpTo->setState(none);
}

// The frame outlives the model's rows (it is a child, they are members): it lets go of them first.
TBlnDetail_3::~TBlnDetail_3() {
    fArcLite->SetDataSet(nullptr);
}

Value TBlnDetail_3::asOf() const {
    return dpTo->moment(true);
}

Value TBlnDetail_3::start() const {
    return dpFrom->moment(false);
}

void TBlnDetail_3::Load(const TBlnDetailData& record) {
    fArcLite->SetDataSet(&m_model.articleRows());
    takeRecord(record);
    dpTo->setMoment(record.DateTo, true, true);
    dpFrom->setMoment(record.DateFrom, false, true);
    if (!businessChosen())
        return;
    WaitCursor wait;
    TBlnDetailData r = m_record;
    r.id_business = business();
    // The end moment comes before the start here, the reverse of the pickers' order on screen;
    // swapping the two would still compile, since both are Value.
    m_model.loadArticle(r, asOf(), start());
    fArcLite->ApplyLocalFilter();
    showTotal(BlnDetailModel::totalText(m_model.articleRows()));
}

void TBlnDetail_3::Reload() {
    TBlnDetailData r = m_record;
    r.id_business = business();
    r.DateTo = asOf();
    r.DateFrom = start();
    Load(r);
}

void ShowBlnDetail3(const QString& title, const TBlnDetailData& record) {
    auto* w = new TBlnDetail_3;
    // Load itself sets no caption, so the opener's title has to be given here.
    w->setWindowTitle(title);
    TBlnDetailBase::showNew(w, record);
}

#include "moc_TBlnDetail_3.cpp"
