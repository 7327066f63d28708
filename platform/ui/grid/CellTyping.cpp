#include "platform/ui/grid/CellTyping.h"

#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/TypingGuard.h"
#include "platform/ui/grid/DataSetModel.h"

#include <QEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace ravel {

CellTyping::CellTyping(DataSetModel* model, QObject* parent) : OpenEntry(parent), m_model(model) {
    connect(model, &DataSetModel::valueRefused, this, &CellTyping::refused);
}

void CellTyping::watch(QTableView* view) {
    view->viewport()->installEventFilter(this);
    m_views.append(view);
}

bool CellTyping::settle() {
    // The view's editing state is its own; a derived class may name the getter for anyone.
    struct StateOf : QTableView {
        static bool editing(const QAbstractItemView* v) { return (v->*(&StateOf::state))() == EditingState; }
    };
    // A refusal still waiting is the entry the user left last; else an editor open is taken as Enter would.
    if (m_refusal.message.isEmpty()) {
        for (QTableView* view : m_views) {
            if (!view || !view->isVisible() || !StateOf::editing(view))
                continue;
            const QModelIndex index = view->currentIndex();
            QWidget* editor = view->indexWidget(index);
            if (!editor || !editor->isVisible())
                continue;
            m_editedIn = view;
            Q_EMIT view->itemDelegateForIndex(index)->commitData(editor);
        }
    }
    if (m_refusal.message.isEmpty())
        return true;
    sayRefusal();
    return false;
}

bool CellTyping::eventFilter(QObject* watched, QEvent* event) {
    // An editor comes in as a child of a viewport while it is being made; it is guarded when first shown,
    // its text the cell's and before the key that opened it reaches it.
    if (event->type() == QEvent::ChildAdded && qobject_cast<QTableView*>(watched->parent())) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    } else if (event->type() == QEvent::Show && !qobject_cast<QTableView*>(watched->parent())) {
        auto* w = static_cast<QWidget*>(watched);
        w->removeEventFilter(this);
        if (auto* view = qobject_cast<QTableView*>(w->parentWidget() ? w->parentWidget()->parent() : nullptr))
            guard(view, w);
    }
    return false;
}

void CellTyping::guard(QTableView* view, QWidget* editor) {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || TypingGuard::of(edit))
        return;
    const QModelIndex index = view->indexAt(editor->geometry().center());
    const Field* f = index.isValid() ? m_model->field(index.column()) : nullptr;
    if (!f || view->indexWidget(index) != editor)
        return;
    m_editedIn = view;
    switch (f->dataType()) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        NumberField::attach(edit, m_model->caption(index.column()).trimmed(), NumberField::Kind::Whole);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        NumberField::attach(edit, m_model->caption(index.column()).trimmed());
        break;
    default:
        break;
    }
}

void CellTyping::refused(const QModelIndex& index, const QString& text) {
    const Field* f = m_model->field(index.column());
    if (!f)
        return;
    const QString title = m_model->caption(index.column()).trimmed();
    const NumberParser numbers;
    QString message;
    switch (f->dataType()) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        message = NumberParser::message(numbers.readInteger(text, nullptr), text, title);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        message = NumberParser::message(numbers.readDouble(text, nullptr), text, title);
        break;
    case FieldType::DateTime:
        if (!Value(text).toDateTime().ms && !text.trimmed().isEmpty())
            message = DateEdit::problem(title, text);
        break;
    default:
        break;
    }
    // A number or a date the field refuses for a rule of its own is the window's to speak of.
    if (message.isEmpty())
        return;
    m_refusal = Refusal{QPersistentModelIndex(index), text, message};
    // The editor that committed may still be closing: the box and the editor opened again wait for it,
    // unless an OK asks first.
    QTimer::singleShot(0, this, [this] {
        if (!m_refusal.message.isEmpty())
            sayRefusal();
    });
}

void CellTyping::sayRefusal() {
    const Refusal r = std::exchange(m_refusal, Refusal{});
    QTableView* view = m_editedIn;
    DialogService::warning(r.message, {}, view ? view->window() : nullptr);
    if (!r.cell.isValid() || !view)
        return;
    view->setCurrentIndex(r.cell);
    view->edit(r.cell);
    if (auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(r.cell))) {
        edit->setText(r.text);
        edit->setFocus();
    }
}

} // namespace ravel
