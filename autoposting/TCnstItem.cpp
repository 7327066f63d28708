#include "autoposting/TCnstItem.h"

#include "autoposting/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "catalogs/base/BusinessWindowState.h"
#include "common/Funcs.h"
#include "core/TMainForm.h"
#include "core/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QPointer<TCnstItem>& cnstItemWindow() {
    static QPointer<TCnstItem> window;
    return window;
}

} // namespace

TCnstItem::TCnstItem(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CnstItem"));
    setWindowTitle(aptext::CnstCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(func::WaresArchiving);
    layout->addWidget(fBsnSelector1);
    fCnstItem = new TfCnstItem(this);
    fCnstItem->setObjectName(QStringLiteral("fCnstItem"));
    layout->addWidget(fCnstItem, 1);
    m_state = new BusinessWindowState(
        fBsnSelector1, RegKeyPath() + QStringLiteral("\\CnstItem\\TCnstItem"),
        {{}, [this](const Value& bsn) { fCnstItem->Load(bsn.isNull() ? -1 : bsn.toInt()); }, {}});
    m_state->restore();
    cnstItemWindow() = this;
}

TCnstItem::~TCnstItem() = default;

TCnstItem* TCnstItem::instance() {
    return cnstItemWindow().data();
}

void ShowCnstItem() {
    if (TCnstItem* open = TCnstItem::instance()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    TMainForm::ShowChildWindow(new TCnstItem);
}

#include "moc_TCnstItem.cpp"
