/*
 * Collects a measure and a list of ware names, one per line, and hands them to the model for
 * creation. The caller sets FBsn and FCategory before running the dialog. OK only validates and
 * asks for confirmation; the caller then runs CreateWares while the dialog object still exists,
 * since the names are read from its memo, and finds the first new id in FFirstID.
 */
#include "catalogs/wares/TWareMemo.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

TWareMemo::TWareMemo(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setWindowTitle(QStringLiteral("Список товаров"));
    edMeasure = new QLineEdit(this);
    edMeasure->setObjectName(QStringLiteral("edMeasure"));
    edMeasure->setReadOnly(true);
    btnMeasure = new QPushButton(QStringLiteral("..."), this);
    btnMeasure->setObjectName(QStringLiteral("btnMeasure"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Единица измерения"), this));
    top->addWidget(edMeasure, 1);
    top->addWidget(btnMeasure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connectGuarded(btnMeasure, &QPushButton::clicked, this, &TWareMemo::btnMeasureClick);
    connectGuarded(btnOK, &QPushButton::clicked, this, &TWareMemo::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Text and FMeasure change together and only after a confirmed pick, so a cancel keeps the earlier
// measure. An empty picker function makes the button do nothing.
void TWareMemo::btnMeasureClick() {
    const WareMeasurePicker& pick = wareMeasurePicker();
    if (!pick)
        return;
    Value id(FMeasure);
    QString name = edMeasure->text();
    if (pick(this, FBsn, id, name)) {
        edMeasure->setText(name);
        FMeasure = id.toInt();
    }
}

void TWareMemo::accept() {
    using ravel::DialogService;
    // The field is read-only and filled by the picker, so an empty text means that no measure has
    // been chosen and FMeasure is still unset.
    if (edMeasure->text().trimmed().isEmpty()) {
        DialogService::show(ravel::MessageKind::Error, TxtNotAllData, TxtNoMeasure, ravel::MessageButton::Ok);
        edMeasure->setFocus();
        return;
    }
    // An empty document still counts as one block, so emptiness is tested separately: no text
    // gives 0, while "A", a line break and "B" give 2.
    const int lines = Memo1->toPlainText().isEmpty() ? 0 : Memo1->document()->blockCount();
    if (lines == 0) {
        DialogService::show(ravel::MessageKind::Error, TxtNotAllData, TxtNoWareNames,
                            ravel::MessageButton::Ok);
        Memo1->setFocus();
        return;
    }
    // If the model has no name for the category, the question is left out and the dialog closes as
    // accepted.
    if (const std::optional<QString> category = m_model.categoryName(FCategory)) {
        const QString text = QStringLiteral("Добавить") + QString::number(lines) +
                             QStringLiteral(" товаров в категорию ") + *category + QLatin1Char('?');
        // Any answer but Yes returns to the open dialog with the list unchanged.
        if (DialogService::show(
                ravel::MessageKind::Confirmation, QStringLiteral("Подтвердите оптовое создание товаров"),
                text, ravel::MessageButton::Yes | ravel::MessageButton::No) != ravel::MessageButton::Yes)
            return;
    }
    QDialog::accept();
}

bool TWareMemo::CreateWares() {
    // Both locals live until the function returns, so they span the whole create call, including a
    // failed one.
    ravel::WaitCursor wait;
    PrgFormCloser closer;
    // Trimming removes outer blank lines before the split: "A", "B" and a final line break would
    // otherwise give a third, empty name. Blank lines between names remain in the list as empty
    // strings.
    Memo1->setPlainText(Memo1->toPlainText().trimmed());
    return m_model.create(
        FCategory, FMeasure, Memo1->toPlainText().split(QLatin1Char('\n')),
        [this](int line, int count) {
            ShowPrgForm(this, line, count, QStringLiteral("Создание товаров..."));
        },
        FFirstID);
}

#include "moc_TWareMemo.cpp"
