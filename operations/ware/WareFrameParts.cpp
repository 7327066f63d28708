/*
 * Supplies the object selector, the questions and the small grid and caption helpers for the ware
 * frames. The functions keep no state of their own: they work on the widget or lines handed in,
 * and line fields are read from the current row. The questions change no data; the caller acts on
 * the answer.
 */
#include "operations/ware/WareFrameParts.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "operations/EditorParts.h"
#include "operations/OperSelectors.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QLabel>

using namespace ravel;

namespace WareFrame {

ObjectPicker universalPicker() {
    // A nonzero func takes precedence: bsn and warehouse are then not passed on.
    return [](QWidget* owner, TSelectedObj& sel, quint16 mask, int bsn, int func, int warehouse) {
        if (func != 0)
            return SelectUnivObjectEx(owner, Value(func), sel, Value(0), mask, true);
        return SelectUnivObject(owner, bsn, sel, Value(false), mask, true, warehouse);
    };
}

// The guard is held by reference and read at each insert, so it must outlive the callback. The
// throw comes before the insert, so no line is added while the guard is on.
void refuseGridAppends(ClientDataSet& lines, const bool& guard) {
    lines.beforeInsert = [&guard](ClientDataSet&) {
        if (guard)
            throw SilentAbort();
    };
}

QString quotedWareName(const ClientDataSet& lines) {
    return quoted(lines.fieldByName(QStringLiteral("WareName"))->value().toString());
}

void markUnlinked(QLabel* caption) {
    caption->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
}

std::optional<MeasureChoice> chooseMeasure(QWidget* owner, const ClientDataSet& lines) {
    MeasureChoice m;
    m.id_Measure = lines.fieldByName(QStringLiteral("id_Measure"))->value();
    // The selector is handed the line's present measure and fills in the choice; when it reports
    // false the caller gets nullopt and the line stays as it was.
    if (!SelectOperMeasure(owner, lines.fieldByName(QStringLiteral("id_Goods"))->value(), m.id_Measure,
                           m.shortName, m.koef))
        return std::nullopt;
    return m;
}

bool askMeasurePrice(QWidget* owner) {
    return DialogService::show(
               MessageKind::Confirmation, WareTexts::CapMeasureAsk,
               WareTexts::TxtMeasureAsk1 + quoted(WareTexts::TxtMeasureAsk2) + QLatin1Char('?'),
               MessageButton::Yes | MessageButton::No, MessageButton::None, owner) == MessageButton::Yes;
}

// No is passed as the default button, unlike in the other two questions here.
bool askClearLines(QWidget* owner) {
    return DialogService::show(MessageKind::Warning, WareTexts::CapAskClear, WareTexts::TxtAskClear,
                               MessageButton::Yes | MessageButton::No, MessageButton::No,
                               owner) == MessageButton::Yes;
}

bool confirmChanges(QWidget* owner, const QStringList& changes) {
    if (changes.isEmpty())
        return true;
    QString text = WareTexts::TxtChanged;
    for (const QString& line : changes)
        text += line + QStringLiteral("\r\n");
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapConfirm, text,
                               MessageButton::Yes | MessageButton::No, MessageButton::None,
                               owner) == MessageButton::Yes;
}

} // namespace WareFrame
