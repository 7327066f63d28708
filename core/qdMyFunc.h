#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QObject;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace ravel {
class ClientDataSet;
}

// Small shared functions that windows of every subsystem call.

/// The date of dt at 00:00:00.000, or at 23:59:59.999 when end is true.
ravel::DateTime DayBound(bool end, const ravel::DateTime& dt);
/// The Monday of dt's week, keeping the time of day.
ravel::DateTime WeekStart(const ravel::DateTime& dt);
/// The Russian name of the weekday.
QString DayName(const QDate& date);

/// A number read by NumberParser (blanks between thousands, either decimal separator); 0 when it is none.
double TextToFloatLoose(const QString& text);
/// The clipboard's text read as a number by TextToFloatLoose; 0 when it is none or the clipboard cannot be
/// read.
double ClipboardAsFloat();
/// ClipboardAsFloat's reading of a text.
double ClipboardTextToFloat(const QString& text);
/// 0 for Null, else the value as a number (a conversion error reaches the caller).
double VarToFloatDef0(const ravel::Value& value);
/// Puts a non-empty text on the clipboard.
void CopyWideToClipboard(const QString& text);

/// Puts text into a panel of the main window's status bar; never raises. Given the object that shows it,
/// the text stays with that object's window: another child window's activation replaces it, and it comes
/// back with its own window.
void ShowStatus(const QString& text, int panel, QObject* from = nullptr);
/// Where ShowStatus puts its texts: the main window sets it while it exists (without one, texts are dropped).
using StatusSink = std::function<void(const QString& text, int panel, QObject* from)>;
void SetStatusSink(StatusSink sink);
/// The window that holds object: itself when it is one, else the first window up the parent chain.
QWidget* OwnerForm(QObject* object);
/// Disables control and everything inside it; edits and combo boxes also look inactive.
void DisableControlTree(QWidget* control);
void EnableControlTree(QWidget* control);
/// Stops and restarts repainting of a control around a bulk change.
void GridBeginUpdate(QWidget* control);
void GridEndUpdate(QWidget* control);

/// Sorts in place by the client's case-insensitive text order; the flag changes nothing in the order.
void SortStrings(QStringList& strings, bool caseSensitiveFlag);
/// The text-or-number input box; true and the entered text in value after OK.
bool InputBoxEx(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
                bool numeric, QWidget* owner);

/// Asks for a printer and prints the lines, a page at a time; nothing when the user cancels.
void PrintStrings(const QStringList& lines, const QFont* font, const QString& title);
/// The page layout of PrintStrings on a printer that is set up already; answers the number of pages.
int PrintStringsOn(QPrinter& printer, const QStringList& lines, const QFont* font, const QString& title);
