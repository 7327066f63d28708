/*
 * Gathers small helpers for dates, loose number reading, the clipboard, status texts, control
 * trees, sorting and printing, most of them independent of one another. The lasting state they
 * share is the status sink, a static that SetStatusSink replaces and ShowStatus calls. Printing
 * runs in two steps: PrintStrings lets the user set up a printer, then PrintStringsOn lays out the
 * pages.
 */
#include "core/qdMyFunc.h"

#include "core/input/InputBoxes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/NumberParser.h"
#include "platform/data/TextOrder.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

using ravel::DateTime;
using ravel::Value;

namespace {

constexpr qint64 MsPerDay = 86400000;

// Colours come from the application palette, not the control's own, so enabling restores the
// standard background however often the state changes; a Base colour set on the control itself is
// lost.
void paintInactive(QWidget* control, bool inactive) {
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control))
        return;
    QPalette p = control->palette();
    p.setColor(QPalette::Base, inactive ? QApplication::palette().color(QPalette::Window)
                                        : QApplication::palette().color(QPalette::Base));
    control->setPalette(p);
}

// Sets the state on each nested widget in its own right, so enabling a tree also enables children
// that had been disabled separately before.
void setTreeEnabled(QWidget* control, bool enabled) {
    if (!control)
        return;
    control->setEnabled(enabled);
    paintInactive(control, !enabled);
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        setTreeEnabled(child, enabled);
}

} // namespace

DateTime DayBound(bool end, const DateTime& dt) {
    return end ? dt.dayEnd() : dt.dayStart();
}

DateTime WeekStart(const DateTime& dt) {
    // Monday is day 1 and Sunday day 7.
    const int back = dt.date().dayOfWeek() - 1;
    // A Thursday is day 4, so back is 3 and three whole days are taken off; a Monday comes back
    // unchanged.
    return DateTime{dt.ms - back * MsPerDay};
}

QString DayName(const QDate& date) {
    static const char* const names[] = {"понедельник", "вторник", "среда",      "четверг",
                                        "пятница",     "суббота", "воскресение"};
    // An invalid date has day 0 and gets an empty name.
    const int dow = date.dayOfWeek();
    return dow >= 1 && dow <= 7 ? QString::fromUtf8(names[dow - 1]) : QString();
}

double TextToFloatLoose(const QString& text) {
    double v = 0;
    // The status decides, so anything left in v by a failed reading is dropped. Callers cannot
    // tell a real 0 from unreadable text.
    return ravel::NumberParser().readDouble(text, &v) == ravel::NumberParser::Status::Number ? v : 0;
}

double ClipboardTextToFloat(const QString& text) {
    return TextToFloatLoose(text);
}

double ClipboardAsFloat() {
    try {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? ClipboardTextToFloat(clipboard->text()) : 0;
    } catch (...) {
        return 0;
    }
}

double VarToFloatDef0(const Value& value) {
    return value.isNull() ? 0 : value.toDouble();
}

void CopyWideToClipboard(const QString& text) {
    // An empty text leaves the clipboard's present contents in place.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

namespace {
StatusSink& statusSink() {
    static StatusSink sink;
    return sink;
}
} // namespace

// An empty sink makes ShowStatus drop its texts. Replace a sink before the objects it captures are
// destroyed, or the next status text would reach them.
void SetStatusSink(StatusSink sink) {
    statusSink() = std::move(sink);
}

void ShowStatus(const QString& text, int panel, QObject* from) {
    try {
        if (const StatusSink& sink = statusSink())
            sink(text, panel, from);
    } catch (...) {
        // A status text must never interrupt the work that shows it.
    }
}

// Climbs QObject parents, so object may be an action or another non-widget; null, or a chain
// without a window, gives nullptr.
QWidget* OwnerForm(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isWindow())
            return w;
    }
    return nullptr;
}

void DisableControlTree(QWidget* control) {
    setTreeEnabled(control, false);
}

void EnableControlTree(QWidget* control) {
    setTreeEnabled(control, true);
}

// Calls do not nest: one GridEndUpdate turns repainting back on however many times this was
// called.
void GridBeginUpdate(QWidget* control) {
    if (control)
        control->setUpdatesEnabled(false);
}

void GridEndUpdate(QWidget* control) {
    if (!control)
        return;
    control->setUpdatesEnabled(true);
    control->repaint();
}

void SortStrings(QStringList& strings, bool caseSensitiveFlag) {
    // Both branches of the flag compared folded texts, so case never counted; the client's one text order
    // keeps the list in the order the grids show.
    Q_UNUSED(caseSensitiveFlag);
    // The stable sort keeps entries that compare equal in their original order.
    std::stable_sort(strings.begin(), strings.end(), [](const QString& a, const QString& b) {
        return ravel::TextOrder::less(a, b, Qt::CaseInsensitive);
    });
}

bool InputBoxEx(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
                bool numeric, QWidget* owner) {
    return ShowInputBox(caption, prompt, value, allowedChars, numeric, owner);
}

int PrintStringsOn(QPrinter& printer, const QStringList& lines, const QFont* font, const QString& title) {
    QFont ownFont;
    ownFont.setPointSize(10);
    const QFont& used = font ? *font : ownFont;

    // The name must be set before begin() starts the print job.
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    painter.setFont(used);
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), QStringLiteral(" "));

    // The resolution is in dots per inch, so the left and top margins are half an inch.
    const int margin = printer.resolution() / 2;
    const int lineHeight = std::abs(painter.fontMetrics().height());
    const int step = lineHeight + lineHeight / 2;
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // At 600 dpi with a step of 150 and a paint height of 6600, (6600 - 300) / 150 gives 42 lines.
    // The outer max guarantees one line a page, without which the loop below would never advance.
    const int perPage = std::max(1, (pageHeight - margin) / std::max(1, step));

    int pages = 1;
    qsizetype next = 0;
    for (;;) {
        int y = margin;
        for (int n = 0; n < perPage && next < lines.size(); ++n, ++next) {
            // drawText places the baseline, hence the added ascent; long lines are not wrapped.
            painter.drawText(QPoint(margin, y + painter.fontMetrics().ascent()), lines.at(next));
            y += step;
            // Event handlers can run here, so lines and printer must stay alive and unchanged
            // until the function returns.
            QCoreApplication::processEvents();
        }
        // Tested after a page is filled: an empty list still counts one page, and 84 lines at 42 a
        // page give two with no blank third.
        if (next >= lines.size() || printer.printerState() == QPrinter::Aborted)
            break;
        printer.newPage();
        ++pages;
    }
    painter.end();
    return pages;
}

void PrintStrings(const QStringList& lines, const QFont* font, const QString& title) {
    // The dialog stores the user's choices in this printer through a pointer, so printer is
    // declared first and outlives it.
    QPrinter printer;
    QPrintDialog dialog(&printer);
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return;
    PrintStringsOn(printer, lines, font, title);
}
