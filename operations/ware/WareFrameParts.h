#pragma once

#include "core/model/TSelectedObj.h"
#include "operations/model/OperMeasureModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QWidget;
namespace ravel {
class ClientDataSet;
}

/// What both ware frames, the operation's and the opening balance's, do alike.
namespace WareFrame {

/// The universal object selector: over one business (bsn) or, with func set, over the businesses in which
/// the user holds func. A frame keeps it replaceable so that a test can answer it.
using ObjectPicker =
    std::function<bool(QWidget* owner, TSelectedObj& sel, quint16 mask, int bsn, int func, int warehouse)>;
/// The program's own selector.
ObjectPicker universalPicker();

/// The grid never appends a line by itself: the model's routines lift the guard while they append.
void refuseGridAppends(ravel::ClientDataSet& lines, const bool& guard);

/// The current line's ware, quoted, as the questions name it.
QString quotedWareName(const ravel::ClientDataSet& lines);

/// The caption of an object the operation no longer links to, marked.
void markUnlinked(QLabel* caption);

/// A measure for the current line, from the measures of its ware.
std::optional<MeasureChoice> chooseMeasure(QWidget* owner, const ravel::ClientDataSet& lines);
/// Whether the line's price follows the new measure.
bool askMeasurePrice(QWidget* owner);

/// Whether every line goes.
bool askClearLines(QWidget* owner);

/// An existing operation's changes for the user to confirm; none pass at once.
bool confirmChanges(QWidget* owner, const QStringList& changes);

} // namespace WareFrame
