#include "operations/wizards/money/TWizListWindow.h"

#include "core/FormPlacement.h"
#include "core/Openers.h"
#include "core/RegKeyPath.h"
#include "core/TPrgForm.h"
#include "operations/wizards/money/MoneyWizTexts.h"
#include "operations/wizards/money/WizChosenList.h"
#include "operations/wizards/money/WizMoveButton.h"
#include "platform/data/Error.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace T = MoneyWizTexts;
using ravel::DialogService;
using ravel::MessageButton;

TWizListWindow::TWizListWindow(const QString& className, const QString& caption, const QString& chosenTitle)
    : QWidget(nullptr, Qt::Window), m_className(className) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(className);
    setWindowTitle(caption);
    setMinimumSize(600, 400);
    resize(897, 529);

    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    gbSource = new QGroupBox(T::GrpSource, this);
    sourceLayout = new QVBoxLayout(gbSource);
    body->addWidget(gbSource, 3);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    aAddOne = addMoveButton(this, middle, QStringLiteral(">"), [this] { addOne(); });
    aDelOne = addMoveButton(this, middle, QStringLiteral("<"), [this] {
        m_list->removeCurrent();
        updateChosenActions();
    });
    aAddAll = addMoveButton(this, middle, QStringLiteral(">>"), [this] { addAll(); });
    aDelAll = addMoveButton(this, middle, QStringLiteral("<<"), [this] {
        m_list->clear();
        updateChosenActions();
    });
    middle->addStretch();
    body->addLayout(middle);

    gbChosen = new QGroupBox(chosenTitle, this);
    auto* chosenLayout = new QVBoxLayout(gbChosen);
    grdCA = new ravel::DataGrid(gbChosen);
    ravel::DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = T::ColName;
    name.width = 247;
    grdCA->setColumns({name});
    grdCA->setReadOnly(true);
    connect(grdCA, &ravel::DataGrid::rowActivated, this, [this](int) { aDelOne->trigger(); });
    chosenLayout->addWidget(grdCA);
    body->addWidget(gbChosen, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOk = new QPushButton(T::BtnOk, this);
    btnCancel = new QPushButton(T::BtnCancel, this);
    btnOk->setEnabled(false);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &TWizListWindow::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TWizListWindow::btnCancelClick);
}

TWizListWindow::~TWizListWindow() = default;

void TWizListWindow::setChosenList(WizChosenList& list) {
    m_list = &list;
    grdCA->setDataSet(&list.cds);
}

QString TWizListWindow::placementKey() const {
    return RegKeyPath() + QLatin1Char('\\') + m_className;
}

void TWizListWindow::updateChosenActions() {
    const bool any = !m_list->isEmpty();
    btnOk->setEnabled(any);
    aDelOne->setEnabled(any);
    aDelAll->setEnabled(any);
}

void TWizListWindow::focusField(const QString& field) {
    if (field == QLatin1String("chosen"))
        grdCA->setFocus();
}

void TWizListWindow::showProgress(const QString& text, int position, int count) {
    ShowPrgForm(this, position, count, text);
}

void TWizListWindow::btnOkClick() {
    if (runCycle())
        close();
}

bool TWizListWindow::runCycle() {
    m_modalResult = 0;
    const ModelCheck c = check();
    if (!c.passed()) {
        DialogService::error(c.text, c.caption, this);
        focusField(c.field);
        return false;
    }
    if (DialogService::confirm(confirmText(), MessageButton::Yes | MessageButton::No, MessageButton::No,
                               QString(), this) != MessageButton::Yes)
        return false;
    Outcome outcome;
    try {
        PrgFormCloser closer;
        outcome = run();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const ravel::Error*>(&e);
        DialogService::error(T::TxtRunFailed + (error ? error->message() : QString::fromUtf8(e.what())),
                             QString(), this);
        return false;
    }
    m_modalResult = 1;
    DialogService::information(outcome.message, QString(), this);
    if (Openers::get().RefreshArc)
        Openers::get().RefreshArc(outcome.refreshId, 0);
    return true;
}

void TWizListWindow::btnCancelClick() {
    m_modalResult = 2;
    close();
}

void TWizListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        LoadFormPlacement(this, placementKey());
    }
}

void TWizListWindow::closeEvent(QCloseEvent* event) {
    if (m_modalResult != 1 && !m_list->isEmpty()) {
        const MessageButton answer = DialogService::show(
            ravel::MessageKind::Confirmation, T::CapAskSave, T::TxtAskSave,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
        if (answer == MessageButton::Cancel || (answer == MessageButton::Yes && !runCycle())) {
            m_modalResult = 0;
            event->ignore();
            return;
        }
    }
    SaveFormPlacement(this, placementKey());
    event->accept();
}
