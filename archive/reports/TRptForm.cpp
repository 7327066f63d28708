/*
 * Runs a report window for one operation list, with a TfRptFrame for the choices and grids and a
 * model that the frame shares. ShowOperList checks the right, shows the window and makes the first
 * read; the frame's button comes back through RereadClick, which insists on a business before
 * calling Refresh. Refresh takes either the archive path or the list's own read, then refills the
 * user list. The chosen business is kept in the settings store for the next window.
 */
#include "archive/reports/TRptForm.h"

#include "archive/reports/TfRptFrame.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {
constexpr int ListRight = 6;
}

TRptForm::TRptForm(OperList list, QWidget* parent) : QWidget(parent), m_model(*DM, list) {
    // The object name is the class name without its first letter. It has to be set before the
    // settings are read further down, because settingsKey builds the key from it.
    setObjectName(m_model.kind().className.mid(1));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(m_model.kind().caption);
    fRptFrame1 = new TfRptFrame(m_model, m_model.kind().className, this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setShortcut(QKeySequence(Qt::Key_Escape)); // Escape closes it, as it closes the editors
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fRptFrame1, 1);
    layout->addLayout(bottom);
    resize(837, 540);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(fRptFrame1, &TfRptFrame::rereadClicked, this, [this] { RereadClick(); });
    Value bsn;
    ReadRegVariant(bsn, settingsKey(), QStringLiteral("id_Bsn"));
    if (!bsn.isNull())
        fRptFrame1->setBusiness(bsn);
}

TRptForm::~TRptForm() {
    // The frame still exists here, as QWidget deletes its children only after this body. An
    // exception leaving a destructor would end the program, hence the catch.
    try {
        WriteRegVariant(Value(DateTime::fromQDate(fRptFrame1->dateFrom())), settingsKey(),
                        QStringLiteral("dtFrom"));
        WriteRegVariant(Value(DateTime::fromQDate(fRptFrame1->dateTo())), settingsKey(),
                        QStringLiteral("dtTo"));
        WriteRegVariant(fRptFrame1->business(), settingsKey(), QStringLiteral("id_Bsn"));
    } catch (...) {
        // A store that cannot be written loses the choices, never the closing.
    }
}

QString TRptForm::settingsKey() const {
    return RegKeyPath() + QLatin1Char('\\') + objectName();
}

void TRptForm::RereadClick() {
    WaitCursor wait(Qt::BusyCursor);
    fRptFrame1->whileRereading([this] {
        const Value bsn = fRptFrame1->business();
        // Null, zero and negative ids all count as no business chosen. The return leaves only the
        // lambda, not RereadClick itself.
        if (bsn.isNull() || bsn.toInt() <= 0) {
            fRptFrame1->focusBusiness();
            DialogService::warning(QStringLiteral("Сначала необходимо выбрать бизнес!"),
                                   QStringLiteral("Не выбран бизнес!"), this);
            return;
        }
        Refresh();
    });
}

void TRptForm::Refresh() {
    WaitCursor wait(Qt::BusyCursor);
    fRptFrame1->whileRereading([this] {
        const Value bsn = fRptFrame1->business();
        const QDate from = fRptFrame1->dateFrom();
        const QDate to = fRptFrame1->dateTo();
        if (m_model.kind().source == OperListKind::Source::ArcOld) {
            // On this path the archive frame reads the rows from the parameters, so it goes first;
            // the user list is filled afterwards and its current user chosen.
            fRptFrame1->refreshArc(m_model.listParams(bsn, from, to));
            fRptFrame1->FillUserList(true);
        } else {
            // One read: the rows the user list counts are the rows the frame shows; filling the list
            // brings the frame's actions up to them.
            m_model.LoadOwn(bsn, from, to);
            fRptFrame1->FillUserList(false);
        }
    });
}

TRptForm* ShowOperList(OperList list) {
    // Comes before the window is made, so an exception from the check leaves nothing to free.
    DM->CheckRight(ListRight, Value());
    auto* form = new TRptForm(list);
    try {
        form->show();
        // Paints at once, so the window is drawn before the read below keeps the event loop busy.
        form->repaint();
        form->Refresh();
    } catch (...) {
        delete form;
        ravel::GuardedApplication::reportCurrentException();
        return nullptr;
    }
    return form;
}

#include "moc_TRptForm.cpp"
