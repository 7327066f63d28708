/*
 * Edits one category of the first report version in a modal dialog with a name line and a
 * one-column grid of values. EditCRepCat builds the dialog, has LoadCat fill both controls from
 * the model, and saves only after the dialog was accepted. Typing in the name goes into the
 * category dataset at once and the grid works on the values dataset, so onOk only has to ask the
 * model for its check. The event filter turns keys and double clicks in the grid into newValue
 * calls.
 */
#include "costing/categories/TCR_Cat.h"

#include "core/TDM.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace ravel;
using namespace crep;

TCR_Cat::TCR_Cat(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TCR_Cat"));
    setWindowTitle(CategoryCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Название"), this));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(255);
    layout->addWidget(DBEdit1);
    layout->addWidget(new QLabel(QStringLiteral("Значения параметра \"Среднемес. затрата\""), this));
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Key presses reach the view while mouse events reach its viewport, so the filter has to sit
    // on both.
    DBGrid1->view()->installEventFilter(this);
    DBGrid1->view()->viewport()->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    OkCancelRow::add(this, layout, [this] { onOk(); });
    // textEdited comes from the user's typing only; the setText in LoadCat therefore does not
    // switch the dataset into editing.
    connectGuarded(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        ClientDataSet& ds = m_model.category();
        if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
            ds.edit();
        ds.findField(field::Name)->setValue(Value(text));
    });
    resize(400, 320);
}

void TCR_Cat::LoadCat(qint64 category) {
    m_model.load(category);
    DBEdit1->setText(m_model.category().findField(field::Name)->value().toString());
    DBGrid1->setDataSet(&m_model.values());
    DataGridColumn c;
    c.fieldName = field::ExtStr;
    c.title = QStringLiteral("Значение");
    c.width = 300;
    DBGrid1->setColumns({c});
    DBEdit1->setFocus();
}

// Values are added as in any grid that takes rows: Insert, Down on the last row, typing into an empty
// grid, a double click below the rows.
bool TCR_Cat::eventFilter(QObject* watched, QEvent* event) {
    QTableView* view = DBGrid1->view();
    ClientDataSet& values = m_model.values();
    // The filter is installed in the constructor, so events can arrive before LoadCat has opened
    // the values.
    if (!values.active())
        return QDialog::eventFilter(watched, event);
    const bool inserting = values.state() == DataSetState::Insert;
    if (watched == view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            newValue(true);
            return true;
        }
        // recNo counts from 1 and view rows from 0: without a current cell, record 3 means row 2.
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : values.recNo() - 1;
        const bool onLast = values.isEmpty() || row == view->model()->rowCount() - 1;
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && onLast) {
            // Down on a last row that is still being inserted is swallowed, so repeated presses do
            // not pile up new rows.
            if (!inserting)
                newValue(false);
            return true;
        }
        if (values.isEmpty() && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            // The new row takes the key as its cell's first letter.
            newValue(false);
            // newValue has moved the focus to the cell's editor, so the same key event is handed
            // on to it; otherwise the first letter would be lost.
            if (QWidget* editor = focusWidget(); editor && editor != view)
                QCoreApplication::sendEvent(editor, event);
            return true;
        }
    } else if (watched == view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!view->indexAt(mouse->position().toPoint()).isValid()) {
            newValue(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCR_Cat::newValue(bool atCurrent) {
    ClientDataSet& values = m_model.values();
    // A row still being edited is posted before the next one is started.
    if (values.state() == DataSetState::Edit || values.state() == DataSetState::Insert)
        values.post();
    if (atCurrent && !values.isEmpty())
        values.insert();
    else
        values.append();
    QTableView* view = DBGrid1->view();
    // Read after the insert or append, when recNo already points at the new record.
    const QModelIndex cell = view->model()->index(values.recNo() - 1, 0);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
}

void TCR_Cat::onOk() {
    if (const ModelCheck c = m_model.check(); !c.passed()) {
        DialogService::error(c.text, c.caption, this);
        DBEdit1->setFocus();
        return;
    }
    accept();
}

bool EditCRepCat(qint64& category, qint64 report) {
    TCR_Cat dlg(QApplication::activeWindow());
    dlg.LoadCat(category);
    if (runModal(dlg) != QDialog::Accepted)
        return false;
    // The id is written back only here, so a cancelled dialog leaves the caller's category as it
    // was.
    category = dlg.model().save(report);
    return true;
}

#include "moc_TCR_Cat.cpp"
