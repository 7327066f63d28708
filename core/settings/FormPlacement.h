#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QMenu;
class QObject;
class QRect;
class QSplitter;
class QWidget;

namespace ravel {
class RegistryKey;
}

// Window state in the per-user store. Every routine takes the full key path below the store's root;
// windows pass RegKeyPath() + "\" + their class name.

/// "WindowState" (0 normal, 1 minimised, 2 maximised, also when minimised from maximised) and, unless
/// maximised or a minimised sub-window, "Top", "Left", "Height", "Width". An MDI child is placed by its
/// sub-window. Store errors reach the caller.
void SaveFormPlacement(QWidget* form, const QString& keyPath);
/// Applies the values that exist, the state last, so a window saved maximised keeps its normal bounds. A
/// window kept minimised opens at its normal size, never minimised. Bounds that no longer fit (see
/// PlaceWindow) leave the window where it is.
void LoadFormPlacement(QWidget* form, const QString& keyPath);
/// A chooser's placement: the remembered size always, the remembered place only for a dialog without an
/// owner window; one with a shown owner is centred over it (a place remembered over another window, or in
/// a screen's corner, is where the user is not looking). Called as it is shown.
void LoadDialogPlacement(QWidget* dialog, const QString& keyPath);
/// Gives the window (an MDI child: its sub-window) these bounds moved into the screen's free area, or the
/// MDI area's; false, changing nothing, when they are smaller than a usable window, larger than that area
/// or wholly outside it.
bool PlaceWindow(QWidget* window, const QRect& bounds);

/// A pane restored smaller than this, or leaving its neighbour smaller, is as good as gone.
constexpr int MinPaneSize = 100;
/// Gives the pane this size in pixels once the splitter is shown with its own size. A size below
/// MinPaneSize, or one leaving the neighbour below it, is refused: fallback applies instead when it is
/// positive, else the splitter keeps its sizes.
void RestorePaneSize(QSplitter* splitter, int pane, qint64 wanted, int fallback = 0);
/// RestorePaneSize for a pane whose size one stored value keeps for every window that embeds its frame,
/// windows of different sizes: the pane takes at most half of the splitter, so that a size kept in a wide
/// window leaves the other pane its room in a narrow one.
void RestoreSharedPaneSize(QSplitter* splitter, int pane, qint64 wanted, int fallback = 0);

/// The pane a splitter resizes: the pane before its first handle (index 0 unless given), when it is
/// visible and enabled; nullptr otherwise.
QWidget* SplitterControl(QSplitter* splitter, int pane = 0);
/// Writes the splitter's object name + "_Val2": the pane's height (vertical) or width (horizontal).
/// Errors are ignored.
void SaveSplitter(QSplitter* splitter, const QString& keyPath, int pane = 0);
/// Restores the size through RestorePaneSize.
void LoadSplitter(QSplitter* splitter, const QString& keyPath, int pane = 0);

/// The check marks of the menu's top-level actions under their object names.
void SaveMenuChecks(QMenu* menu, const QString& keyPath);
void LoadMenuChecks(QMenu* menu, const QString& keyPath);

/// prefix + index per item; values of a longer earlier list stay.
void SaveStrings(ravel::RegistryKey& key, const QStringList& strings, const QString& prefix);
/// Appends prefix0 ... prefix8, stopping at the first absent one.
void LoadStrings(ravel::RegistryKey& key, QStringList& strings, const QString& prefix);
/// Puts text on top of the combo's recent entries (at most ten, newest first) and selects it.
void AddComboHistory(QComboBox* combo, const QString& text);

/// Null deletes the value; integers are written as Integer, floats, money and dates as Float, anything
/// else as String. Errors are ignored.
void WriteRegVariant(const ravel::Value& value, const QString& keyPath, const QString& valueName);
/// Null, then the stored String, Integer or Float. Errors are ignored.
void ReadRegVariant(ravel::Value& value, const QString& keyPath, const QString& valueName);

/// WriteRegVariant / ReadRegVariant under RegKeyPath() + "\" + the owning window's class name followed by
/// the component's class name. Without an owning window nothing is written or read.
void SaveSelectorValue(QObject* component, const ravel::Value& value, const QString& valueName);
void LoadSelectorValue(QObject* component, ravel::Value& value, const QString& valueName);
/// The key SaveSelectorValue uses; empty without an owning window.
QString SelectorKeyPath(QObject* component);
