#include "operations/finance/EditorChrome.h"

#include "core/IOper.h"
#include "operations/OperCloseModel.h"
#include "operations/finance/FinTexts.h"
#include "platform/ui/DialogService.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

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
