#pragma once

#include <QtGlobal>

class QMenu;
class TfArc;

/// The archive frame's buffer actions: "Поместить во временный буфер", "Поместить в буфер" and "Убрать
/// из буфера", each over the selected rows, or the current row when none is selected.
namespace ArcBuffActions {
/// Connects the actions and puts them into the grid menu's "Дополнительно".
void install(TfArc& frame, QMenu& gridMenu);
/// Their enabled states for the frame's rows.
void update(TfArc& frame);
/// Adds the selected rows (the current row when none) to the buffer; -13 is the temporary one.
void AddToBuffer(TfArc& frame, qint64 id_Buff);
} // namespace ArcBuffActions
