/*
 * Shows the contents of one operation buffer in an embedded archive frame and moves them to and
 * from files. The model holds which buffer is chosen, and bindBuffer brings the name field, the
 * frame's dataset and the actions in line with it after each choice. Saving hands a path to the
 * model, while loading first reads the ids from the file, then asks about existing rows, and only
 * then changes the buffer. The window registers itself in the shared single-window slot, through
 * which instance() finds it.
 */
#include "archive/TOperBuff.h"

#include "archive/frame/TfArc.h"
#include "common/Names.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "operations/TBuffSelector.h"
#include "operations/model/BuffTexts.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileDialogLook.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The file dialogs run through runModal, so that a script answers them.
QString askFile(QWidget* owner, bool save) {
    // An empty result means that no file was chosen, and both callers then stop without touching
    // the buffer.
    QFileDialog dialog(owner, save ? BuffTexts::aSave : BuffTexts::aLoad, QString(), BuffTexts::FileFilter);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    FileDialogLook::apply(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one, so "ops" becomes "ops.bds".
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("bds"));
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// Answers null while no window is registered, so callers have to test the pointer.
TOperBuff* TOperBuff::instance() {
    return singleWindow<TOperBuff>().data();
}

TOperBuff::TOperBuff(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("OperBuff"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(BuffTexts::CapWindow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(BuffTexts::CapBuffer, this));
    edBuffName = new QLineEdit(this);
    edBuffName->setObjectName(QStringLiteral("edBuffName"));
    edBuffName->setReadOnly(true);
    top->addWidget(edBuffName, 1);
    btnChoose = new QPushButton(QStringLiteral("..."), this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    btnChoose->setMaximumWidth(30);
    top->addWidget(btnChoose);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_actions.aLoad = ToolBar1->addAction(BuffTexts::aLoad);
    m_actions.aLoad->setObjectName(QStringLiteral("aLoad"));
    m_actions.aSave = ToolBar1->addAction(BuffTexts::aSave);
    m_actions.aSave->setObjectName(QStringLiteral("aSave"));
    top->addWidget(ToolBar1);
    layout->addLayout(top);
    fArc1 = new TfArc(this);
    fArc1->setObjectName(QStringLiteral("fArc1"));
    layout->addWidget(fArc1, 1);
    singleWindow<TOperBuff>() = this;

    connectGuarded(btnChoose, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connectGuarded(m_actions.aSave, &QAction::triggered, this, [this] { SaveClick(); });
    connectGuarded(m_actions.aLoad, &QAction::triggered, this, [this] { LoadClick(); });
    // Rows can change through the frame as well as through the model, so both signals lead to
    // updateActions and the save action follows either.
    connectGuarded(&fArc1->model(), &ArcModel::afterRefresh, this, [this] { updateActions(); });
    connectGuarded(&m_model, &OperBuffModel::contentsChanged, this, [this] { updateActions(); });
}

// The slot is cleared only if it is empty or names this window; another window that has registered
// since keeps its entry.
TOperBuff::~TOperBuff() {
    if (singleWindow<TOperBuff>() == this || singleWindow<TOperBuff>().isNull())
        singleWindow<TOperBuff>() = nullptr;
}

// Each call returns to the local buffer, whichever one was chosen before. ChooseBuffer has to come
// before bindBuffer, which reads the name and the rows of the chosen buffer.
void TOperBuff::ShowBuffContents() {
    fArc1->setDatePanelVisible(false);
    const TfArc::Actions& a = fArc1->actions();
    for (QAction* shown : {a.aBuffAdd, a.aBuffDel, a.aNewCopyOper2, a.aProperty, a.aDelete, a.aNewCor})
        shown->setVisible(true);
    m_model.ChooseBuffer(names::id::LocalBuffer, m_model.FName);
    bindBuffer();
}

void TOperBuff::bindBuffer() {
    edBuffName->setText(m_model.FName);
    fArc1->SetDataSet(m_model.openShown());
    updateActions();
}

void TOperBuff::updateActions() {
    m_actions.aSave->setEnabled(m_model.hasRows());
}

// If the selector answers false, the method returns before the model is touched, so the shown
// buffer stays.
void TOperBuff::ChooseClick() {
    qint64 id = m_model.FBuff;
    QString name;
    {
        WaitCursor wait;
        if (!SelectBuff(id, name))
            return;
        m_model.ChooseBuffer(id, name);
    }
    bindBuffer();
}

// A given path skips the dialog. The test for rows is repeated here because the method can be
// called without the action, whose disabled state would otherwise prevent an empty save.
void TOperBuff::SaveClick(const QString& path) {
    if (!m_model.hasRows())
        return;
    const QString file = path.isEmpty() ? askFile(this, true) : path;
    if (file.isEmpty())
        return;
    m_model.SaveToFile(file);
}

void TOperBuff::LoadClick(const QString& path) {
    const QString file = path.isEmpty() ? askFile(this, false) : path;
    if (file.isEmpty())
        return;
    // The file is read and checked first: a file that is no buffer leaves the buffer as it was.
    QVector<qint64> ids;
    try {
        ids = m_model.ReadFile(file);
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(
            [this](const QString& message) { DialogService::error(message, BuffTexts::aLoad, this); });
        return;
    }
    // Stays false for an empty buffer, where no question is asked. With 5 rows present, Yes clears
    // them before loading, No loads without clearing, and Cancel leaves them untouched.
    bool clear = false;
    if (m_model.hasRows()) {
        const MessageButton answer = DialogService::show(
            MessageKind::Confirmation, BuffTexts::CapAskClear, BuffTexts::AskClear.arg(m_model.rowCount()),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
        if (answer == MessageButton::Cancel)
            return;
        clear = answer == MessageButton::Yes;
    }
    WaitCursor wait;
    try {
        if (clear)
            m_model.Clear();
        m_model.Load(ids);
    } catch (...) {
        // Clear may already have emptied the buffer when Load fails, so a buffer other than the
        // local one is reopened here too. Otherwise the frame could go on showing rows that are
        // gone. The same exception then travels on to the caller.
        if (m_model.FBuff != names::id::LocalBuffer)
            fArc1->Reopen(-1, false);
        throw;
    }
    if (m_model.FBuff != names::id::LocalBuffer)
        fArc1->Reopen(-1, false);
    updateActions();
}

// The window comes from the single-window helper, which receives ShowBuffContents as the step that
// fills it.
void ShowOperBuff(QWidget* mainWindow) {
    Q_UNUSED(mainWindow);
    showSingleChild<TOperBuff>([](TOperBuff& w) { w.ShowBuffContents(); });
}

#include "moc_TOperBuff.cpp"
