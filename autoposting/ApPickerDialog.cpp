/*
 * Wraps a catalog frame in a dialog whose result is the frame's current row. A derived class makes
 * the frame, passes it to setFrame once, and can call updateOk after filling the list; from then
 * on the frame's signals keep the button in step.
 */
#include "autoposting/ApPickerDialog.h"

#include "catalogs/base/TCatalogFrame.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

ApPickerDialog::ApPickerDialog(QWidget* parent, const QString& name, const QString& caption)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
}

void ApPickerDialog::setFrame(TCatalogFrame* frame, const QString& name) {
    m_frame = frame;
    auto* layout = new QVBoxLayout(this);
    frame->setObjectName(name);
    layout->addWidget(frame, 1);
    const OkCancelRow row = OkCancelRow::add(this, layout);
    btnOk = row.ok;
    connectGuarded(frame, &TCatalogFrame::listChanged, this, [this] { updateOk(); });
    connectGuarded(frame, &TCatalogFrame::rowChanged, this, [this] { updateOk(); });
    // A double click picks only when there is a row to pick.
    frame->useAsChooser([this] {
        // Asked at the moment of the click, since the list can become empty while the dialog is
        // open.
        if (!m_frame->listEmpty())
            accept();
    });
}

// Needs setFrame to have run, as both pointers are null before it.
void ApPickerDialog::updateOk() {
    btnOk->setEnabled(!m_frame->listEmpty());
}

#include "moc_ApPickerDialog.cpp"
