/*
 * Builds the common top of a business window and joins a derived window's body to it. The
 * constructor makes the chooser, then the derived class creates its body and calls follow, which
 * connects the two through BusinessWindowState.
 */
#include "autoposting/ApBusinessWindow.h"

#include "catalogs/base/BusinessWindowState.h"
#include "common/Funcs.h"
#include "core/input/TfBsnSelector.h"

#include <QVBoxLayout>

using namespace ravel;

ApBusinessWindow::ApBusinessWindow(QWidget* parent, const QString& name, const QString& title)
    : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(title);
    // Closing deletes the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(func::WaresArchiving);
    m_layout->addWidget(fBsnSelector1);
}

void ApBusinessWindow::follow(QWidget* body, const QString& key,
                              const std::function<void(qint64 business)>& open) {
    m_layout->addWidget(body, 1);
    m_state = new BusinessWindowState(
        fBsnSelector1, key, {{}, [open](const Value& bsn) { open(bsn.isNull() ? -1 : bsn.toInt()); }, {}});
    // Comes last, when the body is in the layout and the handler that reopens it is in place.
    m_state->restore();
}

#include "moc_ApBusinessWindow.cpp"
