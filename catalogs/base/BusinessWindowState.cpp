#include "catalogs/base/BusinessWindowState.h"

#include "core/input/TfBsnSelector.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"

#include <QSignalBlocker>

using ravel::connectGuarded;
using ravel::Value;

namespace {

bool chosen(const Value& bsn) {
    return !bsn.isNull() && bsn.isNumeric() && bsn.toInt() > 0;
}

} // namespace

BusinessWindowState::BusinessWindowState(TfBsnSelector* selector, const QString& key, Steps steps)
    : QObject(selector), m_selector(selector), m_key(key), m_steps(std::move(steps)) {
    setObjectName(QStringLiteral("BusinessWindowState"));
    connectGuarded(selector, &TfBsnSelector::businessChanged, this, [this] {
        m_last = business();
        // Before restore() the chooser only settles its own pick; restore() opens the list once.
        if (m_restored)
            follow();
    });
}

BusinessWindowState::~BusinessWindowState() {
    // The chooser is half gone by now: what to store was kept as it changed.
    if (chosen(m_last))
        WriteRegVariant(m_last, m_key, RegWindowBusiness);
}

Value BusinessWindowState::business() const {
    const Value bsn = m_selector->GetID_Bsn();
    return chosen(bsn) ? Value(bsn.toInt()) : Value(-1);
}

Value BusinessWindowState::stored() const {
    Value bsn;
    ReadRegVariant(bsn, m_key, RegWindowBusiness);
    return chosen(bsn) ? Value(bsn.toInt()) : Value();
}

void BusinessWindowState::restore(const Value& openWith) {
    if (m_steps.setUpGrid)
        m_steps.setUpGrid();
    {
        const QSignalBlocker quiet(m_selector);
        const Value ownPick = business();
        const Value wanted = chosen(openWith) ? Value(openWith.toInt()) : stored();
        if (!wanted.isNull()) {
            m_selector->SetID_Bsn(wanted);
            // A business the user no longer sees leaves the chooser empty; its own pick is better than none.
            if (!chosen(m_selector->GetID_Bsn()) && chosen(ownPick))
                m_selector->SetID_Bsn(ownPick);
        }
    }
    m_last = business();
    m_restored = true;
    follow();
}

void BusinessWindowState::follow() {
    if (m_steps.open)
        m_steps.open(business());
    if (m_steps.updateActions)
        m_steps.updateActions();
}

#include "moc_BusinessWindowState.cpp"
