#include "costing/categories/TCR_Cat.h"

#include "core/TDM.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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
    layout->addWidget(DBGrid1, 1);
    OkCancelRow::add(this, layout, [this] { onOk(); });
    connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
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
    category = dlg.model().save(report);
    return true;
}

#include "moc_TCR_Cat.cpp"
