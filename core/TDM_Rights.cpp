/*
 * Turns a missing right into a message box and a thrown ravel::SilentAbort, so a caller that gets
 * control back knows the right is held.
 */
#include "core/TDM.h"

#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>

namespace names = ravel::names;

namespace {
const QString TxtNoRight = QStringLiteral("У вас нет прав на операцию ");
const QString TxtInBusiness = QStringLiteral(" в бизнесе ");
const QString CapNoRight = QStringLiteral("Нет прав!!!");
} // namespace

void TDM::CheckRight(int func, const ravel::Value& bsn, bool) {
    if (HasRight(func, bsn))
        return;
    // The function's name is fetched only after the refusal, so a granted check skips this call.
    // An empty business name leaves out the second half of the text.
    const QString funcName = rsCA->call(names::method::Rights_GetFuncName, {func}).toString();
    QString bsnName;
    GetBsnName(bsn, bsnName);
    QString text = TxtNoRight + QLatin1Char('"') + funcName + QLatin1Char('"');
    if (!bsnName.isEmpty())
        text += TxtInBusiness + bsnName;
    ravel::DialogService::show(ravel::MessageKind::Error, CapNoRight, text, ravel::MessageButton::Ok,
                               ravel::MessageButton::None, QApplication::activeWindow());
    throw ravel::SilentAbort();
}
