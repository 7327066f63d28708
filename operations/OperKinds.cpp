#include "operations/OperKinds.h"

#include "common/OperRights.h"

using namespace ravel::opright;

namespace {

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

bool OperKinds::editorOfRow(int operVid, OperEditorKind& kind) {
    switch (operVid) {
    case KindEmpty:
        kind = OperEditorKind::Empty;
        return true;
    case KindWare:
    case KindReservation:
        kind = OperEditorKind::Ware;
        return true;
    case KindFinance:
        kind = OperEditorKind::Fin;
        return true;
    case KindOffset:
        kind = OperEditorKind::Offset;
        return true;
    case KindWareOpening:
        kind = OperEditorKind::WareFFF;
        return true;
    case KindFinanceOpening:
        kind = OperEditorKind::FinFFF;
        return true;
    case KindRateDifference:
        kind = OperEditorKind::CrnCh;
        return true;
    default:
        return false;
    }
}

int OperKinds::operVid(OperEditorKind kind, bool isRez) {
    switch (kind) {
    case OperEditorKind::Empty:
        return KindEmpty;
    case OperEditorKind::Ware:
        return isRez ? KindReservation : KindWare;
    case OperEditorKind::Fin:
        return KindFinance;
    case OperEditorKind::Offset:
        return KindOffset;
    case OperEditorKind::WareFFF:
        return KindWareOpening;
    case OperEditorKind::FinFFF:
        return KindFinanceOpening;
    case OperEditorKind::CrnCh:
        return KindRateDifference;
    }
    return KindEmpty;
}

int OperKinds::newRight(OperEditorKind kind, bool isRez) {
    return newOperFunc(operVid(kind, isRez));
}

QString OperKinds::caption(OperEditorKind kind) {
    return QString::fromUtf8(info(kind).caption);
}
