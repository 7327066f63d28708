/*
 * Runs the import of an operations file from a window: the user names a file, a business and, if
 * wanted, a replicator, and sees the numbers of the created operations. A change of business
 * refills the replicator box through reloadReplicators. The import button leads to ImportClick,
 * which drives the model in a fixed order: LoadFile, BuildExtDataMap, OneBusiness, Import, and
 * after a run that created something VisaAll or SaveAnswer. Each step works on what the earlier
 * ones left in the model, so the order must stay.
 */
#include "archive/exchange/TOperImp.h"

#include "archive/exchange/ExchangeDialogs.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ravel;

// Static because m_placement's initializer calls it before the constructor body runs, when no
// widget of the window exists yet.
QString TOperImp::placementKey() {
    return RegKeyPath() + QStringLiteral("\\OperImp");
}

// The model is built from *DM, so the data module must exist before a window is made.
TOperImp::TOperImp(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("OperImp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ExchangeTexts::CapImp);
    auto* left = new QWidget(this);
    auto* form = new QFormLayout(left);
    edFile = new QLineEdit(left);
    edFile->setObjectName(QStringLiteral("edFile"));
    btnFile = new QToolButton(left);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btnFile);
    form->addRow(QStringLiteral("Файл"), fileRow);
    fBsnSelector1 = new TfBsnSelector(left);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    form->addRow(fBsnSelector1);
    cbReplicator = new QComboBox(left);
    cbReplicator->setObjectName(QStringLiteral("cbReplicator"));
    cbReplicator->setMaxVisibleItems(8);
    form->addRow(QStringLiteral("Репликатор:"), cbReplicator);
    btnImport = new QPushButton(QStringLiteral("Импортировать"), left);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnExit = new QPushButton(QStringLiteral("Выход"), left);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnImport);
    buttons->addWidget(btnExit);
    form->addRow(buttons);
    auto* ids = new QGroupBox(QStringLiteral("Номера операций"), this);
    mmIds = new QPlainTextEdit(ids);
    mmIds->setObjectName(QStringLiteral("mmIds"));
    mmIds->setReadOnly(true);
    (new QVBoxLayout(ids))->addWidget(mmIds);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 1);
    layout->addWidget(ids);

    // Signals are connected after all the controls are made, since the handlers use several of
    // them at once.
    connectGuarded(btnFile, &QToolButton::clicked, this, [this] {
        const QStringList files = ExchangeDialogs::askOpenFiles(this, QStringLiteral("Файл для импорта"),
                                                                ExchangeTexts::ExpFilter, false);
        // An empty answer leaves the path already in the box as it was.
        if (!files.isEmpty())
            edFile->setText(files.first());
    });
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TOperImp::reloadReplicators);
    connectGuarded(btnImport, &QPushButton::clicked, this, [this] { ImportClick(); });
    connectGuarded(btnExit, &QPushButton::clicked, this, &QWidget::close);
    escapeClicks(this, btnExit);
}

// The blank entry holds an invalid QVariant, and a box without entries returns one too, so both
// come out as Null. An id of 0 would still be a value, not Null.
Value TOperImp::replicator() const {
    const QVariant v = cbReplicator->currentData();
    return v.isValid() && !v.isNull() ? Value(v.toLongLong()) : Value();
}

void TOperImp::reloadReplicators() {
    cbReplicator->clear();
    // The first entry added to an emptied box becomes the current one, so each refill drops the
    // earlier choice and starts at "no replicator".
    cbReplicator->addItem(QString(), QVariant());
    const qint64 bsn = fBsnSelector1->GetID_Bsn().toInt();
    // Without a positive business id the model is not asked, and the blank entry stays the sole
    // choice.
    if (bsn <= 0)
        return;
    m_model.OpenReplicators(bsn);
    ClientDataSet& ds = m_model.cdsRPList;
    // The id travels as the entry's data, where replicator() finds it; the name is for display. A
    // dataset that did not open adds nothing.
    for (int r = 0; ds.active() && r < ds.recordCount(); ++r)
        cbReplicator->addItem(
            ds.valueAt(r, ds.fieldIndex(QStringLiteral("Name"))).toString(),
            QVariant(ds.valueAt(r, ds.fieldIndex(QStringLiteral("id_Replicator"))).toInt()));
}

// Works in stages, each able to end the press: check the input, load the file, check its business,
// ask, import, report, then offer the visa or the answer file. Nothing is passed to Import before
// the user has said Yes.
void TOperImp::ImportClick(const QString& answerPath) {
    // The file first: an import clears both, and the file is what a press without one lacks.
    if (edFile->text().trimmed().isEmpty()) {
        DialogService::error(ExchangeTexts::NoFile, ExchangeTexts::CapNoFile, this);
        edFile->setFocus();
        return;
    }
    // Null and negative ids both count as "not chosen"; -1 is also what the selector is set to
    // after a finished import.
    const qint64 business = fBsnSelector1->GetID_Bsn().isNull() ? -1 : fBsnSelector1->GetID_Bsn().toInt();
    if (business < 0) {
        DialogService::error(ExchangeTexts::NoBusiness, ExchangeTexts::CapNoBusiness, this);
        fBsnSelector1->setFocus();
        return;
    }
    // Read once before the load and the question, so the import uses the choice as it stood at the
    // press.
    const Value chosenReplicator = replicator();
    try {
        m_model.LoadFile(edFile->text().trimmed());
    } catch (const Error&) {
        // Reports the exception being handled, so the call has to stay inside the catch block.
        GuardedApplication::reportCurrentException([this](const QString& message) {
            DialogService::error(message, ExchangeTexts::CapImpFailed, this);
        });
        return;
    }
    // Needs the rows that LoadFile has just read and the business they are to go into.
    m_model.BuildExtDataMap(business);
    if (!m_model.OneBusiness()) {
        DialogService::error(ExchangeTexts::ImpMixed, ExchangeTexts::CapImpMixed, this);
        return;
    }
    // No is the default button, so a stray Enter does not start the import; the later questions
    // default to Yes.
    if (DialogService::show(MessageKind::Confirmation, ExchangeTexts::CapAskImport, ExchangeTexts::AskImport,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // Cleared before the run, so a failed import does not leave the numbers of an earlier one on
    // view.
    mmIds->clear();
    OperImpModel::Result result;
    try {
        // Both helpers live inside the try block and are destroyed before the catch body runs, so
        // the error message does not appear under the wait cursor or behind the progress form.
        WaitCursor wait;
        PrgFormCloser closer;
        ShowPrgForm(this, -1, 0, ExchangeTexts::ProgressFill);
        result = m_model.Import(business, chosenReplicator);
    } catch (const Error&) {
        GuardedApplication::reportCurrentException([this](const QString& message) {
            DialogService::error(DialogService::joined(ExchangeTexts::ImpFailed, message),
                                 ExchangeTexts::CapImpFailed, this);
        });
        // The file and business stay filled in, ready for another try.
        return;
    }
    QStringList lines;
    for (qint64 id : result.created)
        lines << QString::number(id);
    mmIds->setPlainText(lines.join(QLatin1Char('\n')));
    // With the path emptied, a second press stops at the file check instead of importing the same
    // file again.
    edFile->clear();
    fBsnSelector1->SetID_Bsn(Value(-1));
    // A run that stored nothing says so instead of a success of nothing.
    const bool nothing = result.created.isEmpty();
    QString done = nothing ? ExchangeTexts::ImpNothing : ExchangeTexts::ImpDone.arg(result.created.size());
    if (result.already > 0)
        done += QStringLiteral("\r\n") + ExchangeTexts::ImpAlready.arg(result.already);
    if (!result.notImported.isEmpty()) {
        // Named one a line, as many as a message box holds.
        constexpr int Shown = 10;
        // Gives the number refused against the number in the file, for example 12 of 17.
        done += QStringLiteral("\r\n") +
                ExchangeTexts::ImpNotImported.arg(result.notImported.size()).arg(result.inFile);
        for (const QString& line : result.notImported.mid(0, Shown))
            done += QStringLiteral("\r\n") + line;
        // With 12 refused operations ten are named and the closing line says 2 more; with exactly
        // ten there is no closing line.
        if (result.notImported.size() > Shown)
            done += QStringLiteral("\r\n") + ExchangeTexts::ImpMore.arg(result.notImported.size() - Shown);
    }
    // With no new operations there is nothing to visa or answer for, so the questions below are
    // skipped.
    if (nothing) {
        DialogService::warning(done, ExchangeTexts::CapImpDone, this);
        return;
    }
    DialogService::information(done, ExchangeTexts::CapImpDone, this);
    // The user's own file ends with the visa, a file from elsewhere with the answer for its
    // sender; one run never offers both.
    if (m_model.ownFile()) {
        if (DialogService::show(MessageKind::Confirmation, QString(), ExchangeTexts::AskVisa,
                                MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                                this) != MessageButton::Yes)
            return;
        // Returns how many operations were refused the visa; zero passes without a message.
        const int refused = m_model.VisaAll();
        if (refused > 0)
            DialogService::warning(ExchangeTexts::VisaRefused.arg(refused), QString(), this);
        return;
    }
    if (DialogService::show(MessageKind::Confirmation, ExchangeTexts::CapAskAnswer, ExchangeTexts::AskAnswer,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    // A given answerPath replaces just the file dialog; the question above is still asked.
    const QString file = answerPath.isEmpty() ? ExchangeDialogs::askSaveFile(this, ExchangeTexts::CapImp,
                                                                             ExchangeTexts::AdrFilter,
                                                                             QStringLiteral("adr"), QString())
                                              : answerPath;
    // An empty name writes no answer file; the import itself is already done by now.
    if (!file.isEmpty())
        m_model.SaveAnswer(file);
}

// Both arguments are ignored and the window gets no parent. It deletes itself on close, so the
// caller must not delete it or use the pointer after that.
TOperImp* ShowOperImp(QWidget*, const Value&) {
    auto* w = new TOperImp(nullptr);
    w->show();
    return w;
}

#include "moc_TOperImp.cpp"
