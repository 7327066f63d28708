#include "operations/finance/EditorChrome.h"

#include "core/IOper.h"
#include "operations/OperCloseModel.h"
#include "operations/TfBJByOper.h"
#include "operations/finance/FinTexts.h"
#include "platform/ui/DialogService.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

EditorChrome::EditorChrome(QWidget* window, QBoxLayout* layout) : m_window(window) {
    m_row = new QHBoxLayout;
    m_row->addStretch(1);
    layout->addLayout(m_row);
}

QPushButton* EditorChrome::button(const QString& text) {
    auto* b = new QPushButton(text, m_window);
    m_row->addWidget(b);
    return b;
}

QToolButton* EditorChrome::menuButton(const QString& text) {
    auto* b = new QToolButton(m_window);
    b->setText(text);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(new QMenu(b));
    m_row->addWidget(b);
    return b;
}

bool EditorChrome::closeQuery(QWidget* window, QCloseEvent* event, const std::function<bool()>& modified,
                              const std::function<void()>& pressOk) {
    auto* editor = qobject_cast<IOper*>(window);
    const int result = editor ? editor->ModalResult() : 0;
    if ((result != OperCloseModel::None && result != OperCloseModel::Cancel) || !modified())
        return true;
    const MessageButton answer = DialogService::show(
        MessageKind::Confirmation, FinTexts::CapNotSaved, FinTexts::TxtAskSave,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, window);
    if (answer == MessageButton::No)
        return true;
    event->ignore();
    if (editor)
        editor->SetModalResult(OperCloseModel::None);
    if (answer == MessageButton::Yes)
        QTimer::singleShot(0, window, pressOk);
    return false;
}

QLineEdit* EditorChrome::readOnlyEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

EditorChrome::InfoPage EditorChrome::addInfoPage(QTabWidget* pages) {
    namespace F = FinTexts;
    InfoPage p;
    auto* info = new QWidget;
    auto* il = new QGridLayout(info);
    p.creator = readOnlyEdit(info);
    p.dateLocal = readOnlyEdit(info);
    p.checker = readOnlyEdit(info);
    p.checkDate = readOnlyEdit(info);
    il->addWidget(new QLabel(F::LblCreator, info), 0, 0);
    il->addWidget(p.creator, 0, 1);
    il->addWidget(new QLabel(F::LblDateLocal, info), 0, 2);
    il->addWidget(p.dateLocal, 0, 3);
    il->addWidget(new QLabel(F::LblChecker, info), 1, 0);
    il->addWidget(p.checker, 1, 1);
    il->addWidget(new QLabel(F::LblCheckDate, info), 1, 2);
    il->addWidget(p.checkDate, 1, 3);
    p.budget = new TfBJByOper(info);
    il->addWidget(p.budget, 2, 0, 1, 4);
    pages->addTab(info, F::PageInfo);
    return p;
}

QPushButton* EditorChrome::addGeneratedPage(QTabWidget* pages) {
    auto* generated = new QWidget;
    auto* gl = new QVBoxLayout(generated);
    auto* button = new QPushButton(FinTexts::BtnShowGenerated, generated);
    button->setEnabled(false);
    gl->addWidget(button, 0, Qt::AlignLeft);
    gl->addStretch(1);
    pages->addTab(generated, FinTexts::PageGenerated);
    return button;
}
