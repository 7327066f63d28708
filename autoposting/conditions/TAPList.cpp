/*
 * Joins the conditions of a business and the operation templates of the current condition in one
 * window. A change of business loads the upper list, whose signals lead to followCondition, which
 * loads the lower one. The height of the upper part is kept in the registry between windows.
 */
#include "autoposting/conditions/TAPList.h"

#include "autoposting/conditions/TfAPList.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TfAPListOper.h"
#include "catalogs/base/BusinessWindowState.h"
#include "core/SingleWindow.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GuardedSlot.h"

#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString apListKey() {
    return RegKeyPath() + QStringLiteral("\\APList\\TAPList");
}

const QString ApListHeightValue = QStringLiteral("fApList1Height");

} // namespace

TAPList::TAPList(QWidget* parent)
    : ApBusinessWindow(parent, QStringLiteral("APList"), aptext::CondListCaption) {
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    gbConditions = new QGroupBox(aptext::CondCaption, splitter);
    gbConditions->setObjectName(QStringLiteral("gbConditions"));
    auto* top = new QVBoxLayout(gbConditions);
    fAPList1 = new TfAPList(gbConditions);
    fAPList1->setObjectName(QStringLiteral("fAPList1"));
    top->addWidget(fAPList1);
    gbTemplates = new QGroupBox(QStringLiteral("Операции"), splitter);
    gbTemplates->setObjectName(QStringLiteral("gbTemplates"));
    auto* bottom = new QVBoxLayout(gbTemplates);
    fAPListOper1 = new TfAPListOper(gbTemplates);
    fAPListOper1->setObjectName(QStringLiteral("fAPListOper1"));
    bottom->addWidget(fAPListOper1);
    splitter->setStretchFactor(1, 1);
    Value height;
    ReadRegVariant(height, apListKey(), ApListHeightValue);
    // Null means no height was stored, and the splitter keeps its own division.
    if (!height.isNull())
        splitter->setSizes({static_cast<int>(height.toInt()), 1000});
    // Connected before follow(), so that a load started from there already reaches the templates.
    // Both signals are needed: one tells of new list contents, the other of a move between rows.
    connectGuarded(fAPList1, &TfAPList::listChanged, this, [this] { followCondition(); });
    connectGuarded(fAPList1, &TfAPList::rowChanged, this, [this] { followCondition(); });
    follow(splitter, apListKey(), [this](qint64 business) { fAPList1->Load(business); });
    singleWindow<TAPList>() = this;
}

// The splitter is still alive here, since child widgets are destroyed only later, by the base
// class destructor.
TAPList::~TAPList() {
    WriteRegVariant(Value(conditionsHeight()), apListKey(), ApListHeightValue);
}

int TAPList::conditionsHeight() const {
    return splitter->sizes().value(0);
}

void TAPList::followCondition() {
    // An empty list leaves the templates on condition 0, where nothing can be added.
    const Value id = fAPList1->currentId();
    // A missing state and a Null business both go on as -1, while a missing condition goes on as
    // 0.
    const Value bsn = m_state ? m_state->business() : Value(-1);
    fAPListOper1->LoadCondition(id.isNull() ? 0 : id.toInt(), bsn.isNull() ? -1 : bsn.toInt());
}

TAPList* TAPList::instance() {
    return singleWindow<TAPList>().data();
}

void ShowAPList() {
    showSingleChild<TAPList>();
}

#include "moc_TAPList.cpp"
