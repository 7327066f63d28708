#include "platform/ui/SheetPrintPreview.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetLayout.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>
#include <optional>

namespace ravel {

bool SheetPrintPreview::exec(QWidget* parent, const SheetLayout& layout, const QString& title) {
    if (layout.pageCount() == 0)
        throw SheetError(QStringLiteral("На листе нечего печатать"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true); // the sheet keeps its own margins
    printer.setPageLayout(layout.pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // A page is read in the preview: it opens tall enough to show one whole at a legible size.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.resize(area.width() * 3 / 4, area.height() * 9 / 10);
    }
    // An error must not cross the dialog's event loop: it is kept and raised once the dialog is closed.
    std::optional<SheetError> failed;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        try {
            print(*p, layout);
        } catch (const SheetError& e) {
            failed = e;
        }
    });
    const bool printed = dialog.exec() == QDialog::Accepted;
    if (failed)
        throw *failed;
    return printed;
}

void SheetPrintPreview::print(QPrinter& printer, const SheetLayout& layout) {
    printer.setFullPage(true);
    layout.print(printer, printer.pageRanges());
}

} // namespace ravel
