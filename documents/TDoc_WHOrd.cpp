/*
 * Carries one warehouse order between its header data set and five editors. The constructor builds
 * the editors and the lines grid once, showFields copies the header into the editors, and
 * storeFields copies them back, passing over a date or comment that is equal in substance. The
 * header in m_model is the state both directions share, and its lines are edited in the grid
 * rather than through these two methods. ShowDocWHOrd opens the window through the shared
 * ShowDocWindow template.
 */
#include "documents/TDoc_WHOrd.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace ravel;

// The base class is constructed before m_model, so at that point it receives a reference to a
// model that does not exist yet. The TDocForm constructor may bind that reference but must not use
// the model through it.
TDoc_WHOrd::TDoc_WHOrd(QWidget* notify) : TDocForm(notify, m_model), m_model(*DM) {
    auto* form = new QFormLayout;
    edDocNum = new QLineEdit(this);
    edDocNum->setObjectName(QStringLiteral("edDocNum"));
    edDocNum->setMaxLength(50);
    edDocDate = new OptionalDateEdit(this);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edPayer = new QLineEdit(this);
    edPayer->setObjectName(QStringLiteral("edPayer"));
    edPayer->setMaxLength(255);
    edExpeditor = new QLineEdit(this);
    edExpeditor->setObjectName(QStringLiteral("edExpeditor"));
    edExpeditor->setMaxLength(255);
    meComment = new QPlainTextEdit(this);
    meComment->setObjectName(QStringLiteral("meComment"));
    meComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meComment->setMaximumHeight(80);
    form->addRow(WHOrdTexts::LblNum, edDocNum);
    form->addRow(WHOrdTexts::LblDate, edDocDate);
    form->addRow(WHOrdTexts::LblPayer, edPayer);
    form->addRow(WHOrdTexts::LblExpeditor, edExpeditor);
    form->addRow(WHOrdTexts::LblComment, meComment);
    body()->addLayout(form);
    // This column has no field name: it shows the row's number instead of a value from the lines,
    // so it is read-only.
    DataGridColumn numb;
    numb.title = WHOrdTexts::ColNumb;
    numb.rowNumber = true;
    numb.readOnly = true;
    numb.width = 40;
    DataGridColumn name;
    name.fieldName = QStringLiteral("WareName");
    name.title = WHOrdTexts::ColWareName;
    name.width = 280;
    DataGridColumn measure;
    measure.fieldName = QStringLiteral("MesName");
    measure.title = WHOrdTexts::ColMesName;
    DataGridColumn amount;
    amount.fieldName = whordfield::Amount;
    amount.title = WHOrdTexts::ColAmount;
    amount.displayFormat = QStringLiteral("0.00");
    addLinesGrid({numb, name, measure, amount});
    resize(640, 520);
}

TDoc_WHOrd::~TDoc_WHOrd() = default;

void TDoc_WHOrd::showFields() {
    ClientDataSet& h = m_model.header();
    edDocNum->setText(h.fieldByName(docfield::DocNum)->asString());
    // The date may be Null, and the editor has its own empty state for that. Converting a Null
    // would put a date on screen that the order does not have.
    const Value date = h.fieldByName(docfield::DocDate)->value();
    if (date.isNull())
        edDocDate->clear();
    else
        edDocDate->setOptionalDate(date.toDateTime().date());
    edPayer->setText(h.fieldByName(whordfield::Payer)->asString());
    edExpeditor->setText(h.fieldByName(whordfield::Expeditor)->asString());
    meComment->setPlainText(h.fieldByName(whordfield::OpComment)->asString());
}

void TDoc_WHOrd::storeFields() {
    ClientDataSet& h = m_model.header();
    // Without an open header holding a record there is nothing to write to, so the editors'
    // contents are left alone.
    if (!h.active() || h.isEmpty())
        return;
    storeHeaderValue(h, docfield::DocNum, headerText(edDocNum->text()));
    const Value date = edDocDate->isEmpty() ? Value() : Value(DateTime::fromQDate(edDocDate->optionalDate()));
    // The stored time of day stays when the day is the same.
    const Value old = h.fieldByName(docfield::DocDate)->value();
    // With 5 March 14:30 stored and 5 March in the editor the days match and nothing is written;
    // choosing 6 March writes the new date. A Null on either side skips the comparison, which lets
    // a date be cleared or entered for the first time, and keeps toDateTime away from Null.
    if (date.isNull() || old.isNull() || old.toDateTime().date() != date.toDateTime().date())
        storeHeaderValue(h, docfield::DocDate, date);
    storeHeaderValue(h, whordfield::Payer, headerText(edPayer->text()));
    storeHeaderValue(h, whordfield::Expeditor, headerText(edExpeditor->text()));
    // A comment typed on this platform has line feeds only; the stored one may carry CR LF.
    QString comment = meComment->toPlainText();
    const QString stored = h.fieldByName(whordfield::OpComment)->asString();
    // A stored "a\r\nb" equals an editor text of "a\nb" once the carriage returns are dropped, so
    // merely opening and storing an order does not rewrite its comment.
    if (QString(stored).remove(QLatin1Char('\r')) != comment)
        storeHeaderValue(h, whordfield::OpComment, headerText(comment));
    // Posting is only for a record that is being edited or inserted; when no value was written,
    // the header may still be in browse state.
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

// Gives the editor for the number, date and recipient only. Any other field, the comment included,
// yields null, so a caller has to allow for that.
QWidget* TDoc_WHOrd::editorOf(const QString& field) {
    if (field == docfield::DocDate)
        return edDocDate;
    if (field == whordfield::Payer)
        return edPayer;
    if (field == docfield::DocNum)
        return edDocNum;
    return nullptr;
}

// The window class is all this opener adds; the record's parameters and both data sets are passed
// on as they came.
void ShowDocWHOrd(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                  ClientDataSet* lines) {
    ShowDocWindow<TDoc_WHOrd>(notify, params, header, lines);
}

#include "moc_TDoc_WHOrd.cpp"
