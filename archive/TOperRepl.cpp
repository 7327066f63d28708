/*
 * Asks for a date and moves archive operations to it. The dialog keeps a reference to the caller's
 * grid and reads the current and selected rows from it twice: to give the date field its starting
 * day, and again once the user has confirmed. The model turns those rows into operation ids and
 * does the move, reporting progress through a callback. ShowOperRepl runs the dialog modally, and
 * its result tells the caller whether the move went through.
 */
#include "archive/TOperRepl.h"

#include "archive/model/ArcActionTexts.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;
namespace T = ArcActionTexts;

TOperRepl::TOperRepl(DataGrid& grid, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_model(*DM->rsCA, *grid.dataSet()) {
    setObjectName(QStringLiteral("TOperRepl"));
    setWindowTitle(T::CapOperRepl);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* hint =
        new QLabel(QString(T::TxtOperReplHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // Empty at the start; typing and the calendar start from the operation's day.
    DateEdit1 = new OptionalDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setStartDate(m_model.operationDate(currentRow(), m_grid.selectedRows()));
    layout->addWidget(DateEdit1);
    auto* buttons = new QHBoxLayout;
    btnOpenDay = new QPushButton(T::CapReplButton, this);
    btnOpenDay->setObjectName(QStringLiteral("btnOpenDay"));
    btnCloseDay = new QPushButton(T::CapCancelButton, this);
    btnCloseDay->setObjectName(QStringLiteral("btnCloseDay"));
    buttons->addWidget(btnOpenDay);
    buttons->addWidget(btnCloseDay);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connectGuarded(btnOpenDay, &QPushButton::clicked, this, &TOperRepl::btnOpenDayClick);
    connectGuarded(btnCloseDay, &QPushButton::clicked, this, &QDialog::reject);
    // The callback's index counts from 0 while the form is given a count from 1: with 5
    // operations, i = 0 is shown as 1 of 5.
    m_model.progress = [this](int i, int n) { ShowPrgForm(this, i + 1, n, T::CapOperRepl); };
}

QDate TOperRepl::chosenDate() const {
    return DateEdit1->optionalDate();
}

int TOperRepl::currentRow() const {
    const ClientDataSet& ds = *m_grid.dataSet();
    // recNo() counts from 1, so record 1 becomes row 0. The activity and emptiness checks come
    // first, so that a set without a current record gives -1.
    return ds.active() && !ds.isEmpty() ? ds.recNo() - 1 : -1;
}

void TOperRepl::btnOpenDayClick() {
    if (DialogService::show(MessageKind::Confirmation, T::CapConfirmRepl, T::TxtAskRepl,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // Rows become ids before anything moves. An exception from move() skips both clearSelection()
    // and accept(), which is what keeps the dialog open with its selection.
    const QList<qint64> ids = m_model.operations(currentRow(), m_grid.selectedRows());
    PrgFormCloser closer;
    m_model.move(ids, chosenDate());
    m_grid.clearSelection();
    accept();
}

bool ShowOperRepl(const Value& business, DataGrid& grid) {
    Q_UNUSED(business);
    TOperRepl dialog(grid);
    return runModal(dialog) == QDialog::Accepted;
}

#include "moc_TOperRepl.cpp"
