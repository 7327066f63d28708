/*
 * Hosts any dictionary frame under a business selector and reuses a window that is already open.
 * The constructor hands the selector to the window state, which calls load with the chosen
 * business. A creator therefore sets load and gives the frame to setFrame before the opener calls
 * Init, which restores the stored business.
 */
#include "catalogs/dictionaries/TBsnDictForm.h"

#include "catalogs/base/BusinessWindowState.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/RegKeyPath.h"

#include <QVBoxLayout>

using namespace ravel;

namespace {

constexpr int DictionaryFunc = ravel::func::WaresArchiving;

} // namespace

TBsnDictForm::TBsnDictForm(QWidget* parent, const QString& caption, const QString& keyName,
                           const QString& className)
    : QWidget(parent) {
    setObjectName(className);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(DictionaryFunc);
    layout->addWidget(fBsnSelector1);
    // The frame sets its grid up when it is made and its actions when it loads.
    m_state = new BusinessWindowState(
        fBsnSelector1, RegKeyPath() + QLatin1Char('\\') + keyName + QLatin1Char('\\') + className,
        {{},
         [this](const Value& bsn) {
             // load is assigned after construction, so a business reported before that is passed
             // over.
             if (load)
                 load(bsn);
         },
         {}});
}

TBsnDictForm::~TBsnDictForm() = default;

void TBsnDictForm::setFrame(QWidget* f) {
    frame = f;
    // The stretch of 1 gives the frame all the spare height; the selector keeps its own.
    static_cast<QVBoxLayout*>(layout())->addWidget(f, 1);
}

Value TBsnDictForm::business() const {
    return m_state->business();
}

void TBsnDictForm::Init() {
    m_state->restore();
}

void ShowBsnDictWindow(QPointer<TBsnDictForm>& single, const std::function<TBsnDictForm*()>& create) {
    // The right is checked on every call, so an already open window is not brought forward without
    // it either.
    DM->CheckRight(DictionaryFunc, Value());
    if (single) {
        TMainForm::BringChildToFront(single);
        return;
    }
    TBsnDictForm* form = create();
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer clears itself when the window is deleted on close, and the next call then
    // creates a new one.
    single = form;
    form->Init();
    TMainForm::ShowChildWindow(form);
}

#include "moc_TBsnDictForm.cpp"
