/*
 * Imports the payments of a bank statement into a chosen business and account. The import button
 * copies the choices into the model, lets it check them, reads the file, shows the rows as a
 * preview and sends them only after a confirmation; the numbers that come back fill the list on
 * the right. The chosen account lives in the model, and its line merely shows the name. The grid
 * mirrors the model's rows, so whatever changes those rows has to be followed by fillGrid.
 */
#include "archive/bank/TOperImp_solmar.h"

#include "archive/bank/model/BankImportSettings.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/FileDialogLook.h"
#include "platform/ui/GuardedSlot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString amountText(double v) {
    return DisplayFormat::formatFloat(v, QStringLiteral("#,##0.00"));
}

} // namespace

// The model is bound to *DM, so DM must exist before the window is made. The signals are connected
// last, after the widgets they touch have been created and the saved own account has been put in
// its line.
TOperImp_solmar::TOperImp_solmar(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Импорт операций"));
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    edAcc = new QLineEdit(this);
    edAcc->setObjectName(QStringLiteral("edAcc"));
    edAcc->setReadOnly(true);
    btnAcc = new QPushButton(QStringLiteral("..."), this);
    btnAcc->setObjectName(QStringLiteral("btnAcc"));
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    btnFile = new QPushButton(QStringLiteral("..."), this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    edOwnAcc = new QLineEdit(this);
    edOwnAcc->setObjectName(QStringLiteral("edOwnAcc"));
    edOwnAcc->setToolTip(
        QStringLiteral("Расчётный счёт фирмы: по нему в выписке XML расход отличается от прихода"));
    btnImport = new QPushButton(QStringLiteral("Импортировать"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // The ten columns are matched by position with the cells built in fillGrid; a column added or
    // moved here has to be added or moved there too.
    grid = new QTableWidget(0, 10, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Дата операции"), QStringLiteral("Приход/Расход"),
                                     QStringLiteral("Контрагент"), QStringLiteral("Сумма"),
                                     QStringLiteral("Номер корр.счета"), QStringLiteral("БИК"),
                                     QStringLiteral("Номер докум"), QStringLiteral("Валюта"),
                                     QStringLiteral("Комментарий"), QStringLiteral("ИНН")});
    // Columns 4 and 5, the correspondent account and the bank code, are hidden but still filled,
    // so the columns after them keep their indexes.
    grid->setColumnHidden(4, true);
    grid->setColumnHidden(5, true);
    // The titles read whole before a file's rows come («Номер докум», not «Номер до…»).
    grid->resizeColumnsToContents();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setWordWrap(false);
    lbNumbers = new QListWidget(this);
    lbNumbers->setObjectName(QStringLiteral("lbNumbers"));

    auto* form = new QGridLayout;
    form->addWidget(fBsnSelector, 0, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Счет:"), this), 1, 0);
    form->addWidget(edAcc, 1, 1);
    form->addWidget(btnAcc, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Файл"), this), 2, 0);
    form->addWidget(edFile, 2, 1);
    form->addWidget(btnFile, 2, 2);
    form->addWidget(new QLabel(QStringLiteral("Расчётный счёт фирмы"), this), 3, 0);
    form->addWidget(edOwnAcc, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnExit);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(grid, 1);
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Номера операций"), this));
    right->addWidget(lbNumbers, 1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 4);
    main->addLayout(right, 1);
    resize(900, 520);

    edOwnAcc->setText(BankImportSettings::ownAccount());
    // An account is picked within a business, so a change of business passes the new one to the
    // model first and then lets it preselect an account again.
    connectGuarded(fBsnSelector, &TfBsnSelector::businessChanged, this, [this] {
        m_model.business = fBsnSelector->GetID_Bsn();
        preselectAccount();
    });
    // The preview belongs to the file it was read from: naming another one drops it.
    connectGuarded(edFile, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An empty rowsFile means there is no preview to drop. The typed text is compared trimmed,
        // so blanks around the path don't count as a change.
        if (!m_model.rowsFile().isEmpty() && text.trimmed() != m_model.rowsFile())
            clearPreview();
    });
    connectGuarded(btnAcc, &QPushButton::clicked, this, &TOperImp_solmar::chooseAccount);
    connectGuarded(btnFile, &QPushButton::clicked, this, &TOperImp_solmar::chooseFile);
    connectGuarded(btnImport, &QPushButton::clicked, this, &TOperImp_solmar::btnImportClick);
    connectGuarded(btnExit, &QPushButton::clicked, this, &QWidget::close);
    escapeClicks(this, btnExit);
}

// Public because ShowOperImpSolmar calls it before the window appears; later it runs on a change
// of business. The account line is read-only, so it is rewritten here from the model and can't
// drift from it by typing.
void TOperImp_solmar::preselectAccount() {
    m_model.preselectAccount();
    edAcc->setText(m_model.accountName);
}

// The picker gets the current account through id, or -1 when none is set, and hands its choice
// back through id and name. Both are locals, so a cancelled choice leaves the model's account
// untouched. If no picker is registered, the click does nothing.
void TOperImp_solmar::chooseAccount() {
    auto& pick = Openers::get().picker(MainPicker::SelectUnivObject);
    int id = m_model.account.isNull() ? -1 : static_cast<int>(m_model.account.toInt());
    QString name;
    if (pick && pick(this, AccountKindSet, fBsnSelector->GetID_Bsn(), id, name)) {
        m_model.account = qint64(id);
        m_model.accountName = name;
        edAcc->setText(name);
    }
}

void TOperImp_solmar::chooseFile() {
    const QString name =
        FileDialogLook::askOpenFile(this, QStringLiteral("Файл для импорта"), edFile->text(),
                                    QStringLiteral("Файлы HTML (*.htm*);;Файлы XML (*.xml);;Все файлы (*)"));
    // An empty name leaves the line alone; a different one goes through textChanged, which drops
    // an outdated preview.
    if (!name.isEmpty())
        edFile->setText(name);
}

// Rebuilds the grid from the model's rows; with no rows it leaves just the titles. Payee and
// currency are asked from the model rather than read from the row, the payee by row index, so the
// grid order must stay the model's order.
void TOperImp_solmar::fillGrid() {
    const QVector<StatementRow>& rows = m_model.rows();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const StatementRow& r = rows[i];
        const QStringList cells = {r.date.toQDateTime().toString(QStringLiteral("dd.MM.yyyy")),
                                   r.typeName(),
                                   m_model.payee(i),
                                   amountText(r.amount),
                                   r.corrAccount,
                                   r.bankCode,
                                   r.docNo,
                                   m_model.currencyName(),
                                   r.comment,
                                   r.inn};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Columns as wide as their texts, one line a row: at the default width the names and comments were cut
    // ("Банк - Комиссия за…"). A very long comment is cut at a limit still.
    constexpr int widest = 400;
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnWidth(c) > widest)
            grid->setColumnWidth(c, widest);
}

// The model is emptied first because fillGrid draws whatever rows it still holds.
void TOperImp_solmar::clearPreview() {
    m_model.clearRows();
    fillGrid();
    lblCount->clear();
}

// Runs the import in a fixed order: take the choices, check, read, preview, confirm, send, report.
// Each early return leaves the window open with the choices still in place, so the user can
// correct one and click again.
void TOperImp_solmar::btnImportClick() {
    m_model.business = fBsnSelector->GetID_Bsn();
    m_model.fileName = edFile->text();
    m_model.ownAccount = edOwnAcc->text().trimmed();
    // Has to come after the three assignments above, as missing() judges the model and not the
    // widgets. The account was put there earlier by chooseAccount or preselectAccount. Each
    // missing choice gets its own message and the focus moves to its field.
    switch (m_model.missing()) {
    case StatementImpModel::Missing::Business:
        DialogService::error(QStringLiteral("Не выбран бизнес, в который надо импортировать операции."),
                             QStringLiteral("Выберите бизнес"), this);
        fBsnSelector->setFocus();
        return;
    case StatementImpModel::Missing::Account:
        DialogService::error(QStringLiteral("Не выбран счет."), QStringLiteral("Выберите счет"), this);
        edAcc->setFocus();
        return;
    case StatementImpModel::Missing::File:
        DialogService::error(QStringLiteral("Не выбран файл данных."), QStringLiteral("Выберите файл"), this);
        edFile->setFocus();
        return;
    case StatementImpModel::Missing::Nothing:
        break;
    }
    // Saved once the choices are complete but before the file is read, so the account number is
    // remembered even if the reading fails or the import is declined.
    BankImportSettings::setOwnAccount(m_model.ownAccount);
    try {
        m_model.takeCurrency();
        m_model.read();
    } catch (const Error&) {
        // Without this the rows of an earlier file could stay on screen beside the name of a file
        // that failed to read.
        clearPreview();
        GuardedApplication::reportCurrentException(this);
        return;
    }
    fillGrid();
    const int count = static_cast<int>(m_model.rows().size());
    lblCount->setText(QStringLiteral("Всего проводок ") + QString::number(count));
    // No is the default button, and any answer but Yes ends here: the preview stays, nothing is
    // sent, and the list keeps the numbers of the previous import.
    if (DialogService::show(MessageKind::Confirmation, QStringLiteral("Подтвердите импорт"),
                            QStringLiteral("Импортировать операции?"), MessageButton::Yes | MessageButton::No,
                            MessageButton::No, this) != MessageButton::Yes)
        return;
    lbNumbers->clear();
    StatementImpModel::Result result;
    try {
        // Destroyed on leaving the try block, so before the handler reports an error or the
        // results are shown.
        PrgFormCloser closer;
        m_model.progress = [this](int row, int n) {
            ShowPrgForm(this, row, n, QStringLiteral("Импорт данных"));
        };
        result = m_model.importRows();
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
        return;
    }
    lbNumbers->addItems(result.numbers);
    {
        // What was imported stays in view until another file is named.
        const QSignalBlocker keepPreview(edFile);
        edFile->clear();
    }
    // Resets the choice of business after a finished import; the next click reads it from the
    // selector again.
    fBsnSelector->SetID_Bsn(-1);
    QString text;
    // Tells a repeated statement from a real import. With 12 rows, no numbers and 12 skipped, the
    // first text says that all 12 were loaded before; with 9 numbers and 3 skipped, the second
    // says 9 of 12 and adds the 3 skipped.
    if (result.numbers.isEmpty() && result.skipped > 0) {
        text = QStringLiteral("Новых операций нет: все платежи выписки (%1) были загружены ранее, ничего не "
                              "импортировано.")
                   .arg(result.skipped);
    } else {
        text = QStringLiteral("Операции успешно импортированы. Всего %1 операций из %2. Их номера приведены "
                              "в списке")
                   .arg(result.numbers.size())
                   .arg(count);
        if (result.skipped > 0)
            text += QStringLiteral(". Загружены ранее и пропущены: %1").arg(result.skipped);
    }
    DialogService::information(text, QStringLiteral("Импорт завершен"), this);
}

// The account is preselected before the window is shown, so it never appears with a stale line. If
// either step throws, the window is deleted here, since it has no parent, and the error goes on to
// the caller. Otherwise it deletes itself on close, and the pointer is good only until then.
TOperImp_solmar* ShowOperImpSolmar() {
    auto* w = new TOperImp_solmar;
    try {
        w->preselectAccount();
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

#include "moc_TOperImp_solmar.cpp"
