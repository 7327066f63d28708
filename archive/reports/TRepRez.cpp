/*
 * Shows a window with one ware's reservations in a warehouse, built around a TfRepRez frame that
 * owns the model and the grid. ShowRepRez loads the window before showing it, so a failed load is
 * reported without the window having appeared. Later refreshes run in the frame with the
 * parameters set by that load.
 */
#include "archive/reports/TRepRez.h"

#include "archive/reports/RepRezTexts.h"
#include "archive/reports/TfRepRez.h"
#include "platform/ui/EscapeCloses.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace ravel;

TRepRez::TRepRez(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TRepRez"));
    setWindowTitle(RepRezTexts::CapRepRez);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    edGoods->setReadOnly(true);
    head->addRow(RepRezTexts::ColWare, edGoods);
    layout->addLayout(head);
    fRepRez = new TfRepRez(RepRezTexts::ColWritten, this);
    layout->addWidget(fRepRez, 1);
    escapeTriggers(this, fRepRez->actions().aExit);
}

void TRepRez::load(qint64 ware, const Value& warehouse) {
    const QString name = fRepRez->model().wareName(ware);
    setWindowTitle(RepRezTexts::CapRepRezOf + name);
    edGoods->setText(name);
    TParamz201 p;
    InitParamz201(p);
    p.id_Goods = Value(ware);
    p.id_Warehouse = warehouse;
    // Asks only for lines with something left to ship.
    p.HasDept = Value(true);
    fRepRez->LoadReserves(p);
}

RepRezModel& TRepRez::model() {
    return fRepRez->model();
}

void ShowRepRez(qint64 ware, const Value& warehouse) {
    auto* window = new TRepRez;
    try {
        window->load(ware, warehouse);
    } catch (...) {
        // A load that fails leaves no window; the error is told as every other.
        delete window;
        // The handler still holds the exception here, so it can be reported after the window is
        // gone.
        ravel::GuardedApplication::reportCurrentException();
        return;
    }
    // Set after the load, since up to here a failure frees the window by hand.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

#include "moc_TRepRez.cpp"
#include "platform/ui/GuardedApplication.h"
