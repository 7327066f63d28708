/*
 * Translates between the kind number of an operation row, the editor window that shows it and the
 * right needed to create it. editorOfRow goes from row to editor and operVid goes back; the way
 * back needs isRez, because the ware editor serves two row kinds.
 */
#include "operations/OperKinds.h"

#include "common/OperRights.h"

using namespace ravel::opright;

namespace {

// info() indexes this table by the enum value and does not compare the kind column, so the rows
// must stand in the order of OperEditorKind.
const OperEditorInfo Editors[OperEditorKindCount] = {
    {OperEditorKind::Empty, "TOperEmpty", "Пустая", "ShowOperEmpty"},
    {OperEditorKind::Ware, "TOperWare", "Складская операция", "ShowOperWare"},
    {OperEditorKind::Fin, "TOperFin", "Финансовая операция", "ShowOperFin"},
    {OperEditorKind::Offset, "TOperOffset", "Взаимозачет", "ShowOperOffset"},
    {OperEditorKind::WareFFF, "TOperWare_FFF", "Складская операция", "ShowOperWare_FFF"},
    {OperEditorKind::FinFFF, "TOperFin_FFF", "Ввод финансовых остатков", "ShowOperFin_FFF"},
    {OperEditorKind::CrnCh, "TOperCrnCh", "Курсовая разница", "ShowOperCrnCh"},
};

} // namespace

const OperEditorInfo& OperKinds::info(OperEditorKind kind) {
    return Editors[static_cast<int>(kind)];
}

// On false, kind is left as the caller had it, so the result must be checked first.
bool OperKinds::editorOfRow(int operVid, OperEditorKind& kind) {
    switch (operVid) {
    case ravel::operkind::Empty:
        kind = OperEditorKind::Empty;
        return true;
    // Both kinds share one editor: a Reservation row gives Ware, and operVid(Ware, true) gives
    // Reservation again, while operVid(Ware, false) gives Ware.
    case ravel::operkind::Ware:
    case ravel::operkind::Reservation:
        kind = OperEditorKind::Ware;
        return true;
    case ravel::operkind::Finance:
        kind = OperEditorKind::Fin;
        return true;
    case ravel::operkind::Offset:
        kind = OperEditorKind::Offset;
        return true;
    case ravel::operkind::WareOpening:
        kind = OperEditorKind::WareFFF;
        return true;
    case ravel::operkind::FinanceOpening:
        kind = OperEditorKind::FinFFF;
        return true;
    case ravel::operkind::RateDifference:
        kind = OperEditorKind::CrnCh;
        return true;
    default:
        return false;
    }
}

// isRez matters for the ware editor alone; the other kinds ignore it.
int OperKinds::operVid(OperEditorKind kind, bool isRez) {
    switch (kind) {
    case OperEditorKind::Empty:
        return ravel::operkind::Empty;
    case OperEditorKind::Ware:
        return isRez ? ravel::operkind::Reservation : ravel::operkind::Ware;
    case OperEditorKind::Fin:
        return ravel::operkind::Finance;
    case OperEditorKind::Offset:
        return ravel::operkind::Offset;
    case OperEditorKind::WareFFF:
        return ravel::operkind::WareOpening;
    case OperEditorKind::FinFFF:
        return ravel::operkind::FinanceOpening;
    case OperEditorKind::CrnCh:
        return ravel::operkind::RateDifference;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return ravel::operkind::Empty;
}

// The right follows the kind that will be written, so a new reservation is checked as a
// Reservation, not as a Ware operation.
int OperKinds::newRight(OperEditorKind kind, bool isRez) {
    return newOperFunc(operVid(kind, isRez));
}

QString OperKinds::caption(OperEditorKind kind) {
    return QString::fromUtf8(info(kind).caption);
}
