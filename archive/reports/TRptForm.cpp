#include "archive/reports/TRptForm.h"

#include "archive/frame/TfArc.h"
#include "archive/reports/TfRptFrame.h"
#include "core/FormPlacement.h"
#include "core/model/RegKeyPath.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {
constexpr int ListRight = 6;
}

TRptForm::TRptForm(OperList list, QWidget* parent) : QWidget(parent), m_model(*DM, list) {
    setObjectName(m_model.kind().className.mid(1));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(m_model.kind().caption);
    fRptFrame1 = new TfRptFrame(m_model, m_model.kind().className, this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fRptFrame1, 1);
    layout->addLayout(bottom);
    resize(837, 540);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(fRptFrame1->SpeedButton1, &QPushButton::clicked, this, [this] { RereadClick(); });
    Value bsn;
    ReadRegVariant(bsn, settingsKey(), QStringLiteral("id_Bsn"));
    if (!bsn.isNull())
        fRptFrame1->fBsnSelector1->SetID_Bsn(bsn);
}

TRptForm::~TRptForm() {
    try {
        WriteRegVariant(Value(DateTime::fromQDate(fRptFrame1->dtFrom->date())), settingsKey(),
                        QStringLiteral("dtFrom"));
        WriteRegVariant(Value(DateTime::fromQDate(fRptFrame1->dtTo->date())), settingsKey(),
                        QStringLiteral("dtTo"));
        WriteRegVariant(fRptFrame1->fBsnSelector1->GetID_Bsn(), settingsKey(), QStringLiteral("id_Bsn"));
    } catch (...) {
        // A store that cannot be written loses the choices, never the closing.
    }
}

QString TRptForm::settingsKey() const {
    return RegKeyPath() + QLatin1Char('\\') + objectName();
}

void TRptForm::RereadClick() {
    WaitCursor wait(Qt::BusyCursor);
    DisabledWidgets off({fRptFrame1->SpeedButton1});
    const Value bsn = fRptFrame1->fBsnSelector1->GetID_Bsn();
    if (bsn.isNull() || bsn.toInt() <= 0) {
        fRptFrame1->fBsnSelector1->focusName();
        DialogService::warning(QStringLiteral("Сначала необходимо выбрать бизнес!"),
                               QStringLiteral("Не выбран бизнес!"), this);
        return;
    }
    Refresh();
}

void TRptForm::Refresh() {
    WaitCursor wait(Qt::BusyCursor);
    DisabledWidgets off({fRptFrame1->SpeedButton1});
    const Value bsn = fRptFrame1->fBsnSelector1->GetID_Bsn();
    const QDate from = fRptFrame1->dtFrom->date();
    const QDate to = fRptFrame1->dtTo->date();
    TfArc* arc = fRptFrame1->fArc1;
    if (m_model.kind().source == OperListKind::Source::ArcOld) {
        arc->SetParams(m_model.listParams(bsn, from, to));
        arc->Refresh(-1, false);
        fRptFrame1->FillUserList(true);
    } else {
        // One read: the rows the user list counts are the rows the frame shows.
        m_model.LoadOwn(bsn, from, to);
        fRptFrame1->FillUserList(false);
        arc->dsArcDataChange();
    }
}

TRptForm* ShowOperList(OperList list) {
    DM->CheckRight(ListRight, Value());
    auto* form = new TRptForm(list);
    try {
        form->show();
        form->repaint();
        form->Refresh();
    } catch (...) {
        delete form;
        return nullptr;
    }
    return form;
}
