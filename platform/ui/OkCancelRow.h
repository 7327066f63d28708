#pragma once

#include <functional>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;

namespace ravel {

/// The "OK" / "Отмена" row at the bottom right of a dialog: "OK" (named btnOk) is the default button and
/// accepts the dialog (through its own accept() where it has one), "Отмена" (btnCancel) rejects it. A dialog
/// whose OK checks or saves before closing gives onOk, which then runs in place of accept().
struct OkCancelRow {
    QHBoxLayout* layout = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    /// Makes the row and adds it to into (none: the caller places layout, in a form or a grid); buttons left
    /// of the stretch go in with layout->insertWidget(0, …).
    static OkCancelRow add(QDialog* dialog, QBoxLayout* into, const std::function<void()>& onOk = {});
};

} // namespace ravel
