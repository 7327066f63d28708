/*
 * Sets up a rate source in three steps: its address, the table on its page that holds the rates,
 * and the columns of that table to read. Initialise() downloads the page and counts its tables,
 * ShowTable() puts one into sgTable, and the column lists are filled from that grid. m_shown is
 * the table on screen and m_chosen the one the user settled on; they must agree before the wizard
 * moves on to the columns. Table and column numbers are kept from 1, with 0 for none.
 * ShowURLParser() runs the dialog and saves after OK.
 */
#include "catalogs/currencies/TFormParser.h"

#include "catalogs/currencies/CrnCommon.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QStringList ParserPageCaptions{QStringLiteral("Настройка URL"), QStringLiteral("Разбор URL"),
                                     QStringLiteral("Настройка")};
const QStringList ColumnLabels{QStringLiteral("Наименование"), QStringLiteral("Буквенный код ISO"),
                               QStringLiteral("Цифровой код ISO"), QStringLiteral("Единиц к обмену"),
                               QStringLiteral("Курс")};

} // namespace

TPageView::TPageView(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    // Clicking a link does nothing, so the view stays on the page that was downloaded.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Puts a numbered caption before every opening table tag, so the user can match a table on the
// page with the number in the second step. Nested tables get numbers too, in the order their tags
// appear.
void TPageView::ShowPage(const QStringList& page) {
    QString html = page.join(QLatin1Char('\n'));
    static const QRegularExpression tableTag(QStringLiteral("<\\s*table\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out;
    int last = 0, n = 0;
    auto it = tableTag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        out += QStringLiteral("<p><b>Таблица %1</b></p>").arg(++n);
        // The next piece starts at the tag itself, so the tag is kept. For "a<table>b" the output
        // is "a", the caption for table 1, then "<table>b".
        last = m.capturedStart();
    }
    out += html.mid(last);
    setHtml(out);
}

// Returning nothing keeps the view from loading the images and style sheets the page refers to;
// just the text already downloaded is shown.
QVariant TPageView::loadResource(int, const QUrl&) {
    return {};
}

// The pages are added in the order address, table, columns. SetPage() and NextPage() know them by
// index 0, 1 and 2, and the captions follow the same order.
TFormParser::TFormParser(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("FormParser"));
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(20);
    nameRow->addRow(QStringLiteral("Название"), edName);
    layout->addLayout(nameRow);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    auto* urlPage = new QWidget;
    auto* urlLayout = new QVBoxLayout(urlPage);
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(new QLabel(QStringLiteral("URL"), urlPage));
    edURL = new QLineEdit(urlPage);
    edURL->setObjectName(QStringLiteral("edURL"));
    edURL->setMaxLength(255);
    urlRow->addWidget(edURL, 1);
    btnBrowse = new QToolButton(urlPage);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(QStringLiteral("Открыть в браузере"));
    urlRow->addWidget(btnBrowse);
    urlLayout->addLayout(urlRow);
    wbPage = new TPageView(urlPage);
    wbPage->setObjectName(QStringLiteral("wbPage"));
    urlLayout->addWidget(wbPage, 1);
    m_pages->addWidget(urlPage);

    auto* tablePage = new QWidget;
    auto* tableLayout = new QVBoxLayout(tablePage);
    auto* tableBar = new QHBoxLayout;
    btnPrevTable = new QPushButton(QStringLiteral("<<"), tablePage);
    btnPrevTable->setObjectName(QStringLiteral("btnPrevTable"));
    btnPrevTable->setToolTip(QStringLiteral("Предыдущая таблица"));
    btnNextTable = new QPushButton(QStringLiteral(">>"), tablePage);
    btnNextTable->setObjectName(QStringLiteral("btnNextTable"));
    btnNextTable->setToolTip(QStringLiteral("Следующая таблица"));
    btnUse = new QPushButton(QStringLiteral("Использовать"), tablePage);
    btnUse->setObjectName(QStringLiteral("btnUse"));
    btnParse = new QPushButton(QStringLiteral("Разбор"), tablePage);
    btnParse->setObjectName(QStringLiteral("btnParse"));
    lblTable = new QLabel(tablePage);
    lblTable->setObjectName(QStringLiteral("lblTable"));
    for (QWidget* w :
         {static_cast<QWidget*>(btnPrevTable), static_cast<QWidget*>(btnNextTable),
          static_cast<QWidget*>(btnUse), static_cast<QWidget*>(btnParse), static_cast<QWidget*>(lblTable)})
        tableBar->addWidget(w);
    tableBar->addStretch();
    tableLayout->addLayout(tableBar);
    sgTable = new StringGrid(tablePage);
    sgTable->setObjectName(QStringLiteral("sgTable"));
    tableLayout->addWidget(sgTable, 1);
    m_pages->addWidget(tablePage);

    auto* colPage = new QWidget;
    auto* colLayout = new QGridLayout(colPage);
    // The index i means the same thing throughout: ColumnLabels, cbCols, lbCols and m_cols all
    // list name, letter code, digit code, units and rate in this order.
    for (int i = 0; i < 5; ++i) {
        colLayout->addWidget(new QLabel(ColumnLabels.at(i), colPage), 0, i);
        cbCols[i] = new QComboBox(colPage);
        cbCols[i]->setObjectName(QStringLiteral("cbCols%1").arg(i));
        colLayout->addWidget(cbCols[i], 1, i);
        lbCols[i] = new QListWidget(colPage);
        lbCols[i]->setObjectName(QStringLiteral("lbCols%1").arg(i));
        colLayout->addWidget(lbCols[i], 2, i);
        // activated is sent for the user's choice and not for changes made in code, which is why
        // FillColumnLists() calls ColumnChosen() itself.
        connectGuarded(cbCols[i], &QComboBox::activated, this, [this, i] { ColumnChosen(i); });
    }
    m_pages->addWidget(colPage);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBack = new QPushButton(QStringLiteral("Назад"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Далее"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Завершить настройку"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnBack, btnNext, btnOk, btnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(900, 600);

    connectGuarded(btnBrowse, &QToolButton::clicked, this, &TFormParser::BrowseTemplate);
    connectGuarded(btnPrevTable, &QPushButton::clicked, this, [this] { ShowTable(m_shown - 1); });
    connectGuarded(btnNextTable, &QPushButton::clicked, this, [this] { ShowTable(m_shown + 1); });
    connectGuarded(btnUse, &QPushButton::clicked, this, &TFormParser::UseTable);
    connectGuarded(btnParse, &QPushButton::clicked, this, &TFormParser::Parse);
    connectGuarded(btnBack, &QPushButton::clicked, this, &TFormParser::PrevPage);
    connectGuarded(btnNext, &QPushButton::clicked, this, &TFormParser::NextPage);
    connectGuarded(btnOk, &QPushButton::clicked, this, &TFormParser::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &TFormParser::reject);
    SetPage(0);
    // Table 0 does not exist, so this call loads nothing and just sets the arrows and the label
    // for an empty start.
    ShowTable(0);
}

void TFormParser::LoadSource(int id) {
    m_id = id;
    RateSource source;
    source.id = id;
    // The model fills in the rest of the source for the given id, and Initialise() then shows it
    // and downloads its page.
    m_model.load(source);
    Initialise(source.name, source.urlTemplate, source.table, source.cols);
}

// Sets the form and reads the page for today's date. The fields are set before the download, so
// they keep their values when it fails and an exception is thrown.
void TFormParser::Initialise(const QString& name, const QString& urlTemplate, int table,
                             const std::array<int, 5>& cols) {
    edName->setText(name);
    edURL->setText(urlTemplate);
    m_chosen = table;
    m_cols = cols;
    // Without an address there is no page to read, and the tables shown before are left as they
    // are.
    if (urlTemplate.isEmpty())
        return;
    const QString address = BuildRateURL(urlTemplate, QDate::currentDate());
    if (!DownloadPage(address, m_page))
        throw Error(crn::TxtCannotReadPage + address);
    wbPage->ShowPage(m_page);
    // The count must be known before ShowTable(), which compares the number with it.
    m_tableCount = CountTables(m_page);
    // Forgets the table of the previous page. If table 5 was chosen and the new page has 3,
    // ShowTable() shows none, m_shown stays 0 and NextPage() asks for a new choice.
    m_shown = 0;
    ShowTable(m_chosen > 0 ? m_chosen : 0);
    // ShowTable() has just enabled the button, so this has to come after it: when the chosen table
    // is on screen there is nothing left to confirm.
    btnUse->setEnabled(m_chosen != m_shown);
    FillColumnLists();
}

// A number outside 1 to the table count leaves the grid and m_shown alone. The arrows are switched
// off at both ends, so they do not ask for such a number.
void TFormParser::ShowTable(int n) {
    // Any move between tables asks for a new confirmation. With table 2 chosen, going to 3 and
    // back to 2 enables the button again, and NextPage() waits until it is pressed.
    btnUse->setEnabled(true);
    if (n >= 1 && n <= m_tableCount) {
        m_shown = n;
        m_readable = ShowTableInGrid(m_page, n, *sgTable);
    }
    btnNextTable->setEnabled(m_shown < m_tableCount);
    btnPrevTable->setEnabled(m_shown > 1);
    lblTable->setText(QStringLiteral("Таблица %1 из %2").arg(n).arg(m_tableCount));
}

// Only a table that could be read into the grid can be chosen; the disabled button then tells
// NextPage() that the choice is settled.
void TFormParser::UseTable() {
    if (m_shown >= 1 && m_readable) {
        m_chosen = m_shown;
        btnUse->setEnabled(false);
    } else {
        DialogService::show(MessageKind::Error, crn::CapError, crn::TxtTableNotParsable, MessageButton::Ok,
                            MessageButton::None, this);
    }
}

void TFormParser::Parse() {
    // Reads the page again from the address as typed now, keeping the table and the columns chosen
    // so far.
    Initialise(edName->text(), edURL->text(), m_chosen, m_cols);
}

void TFormParser::BrowseTemplate() {
    if (edURL->text().isEmpty()) {
        DialogService::show(MessageKind::Error, crn::CapError, crn::TxtNoURL, MessageButton::Ok,
                            MessageButton::None, this);
        return;
    }
    // A local page is used, so looking at the address does not change m_page, the table count or
    // the choice made for them.
    QStringList page;
    if (!DownloadPage(BuildRateURL(edURL->text(), QDate::currentDate()), page))
        throw Error(crn::TxtCannotReadPage + BuildRateURL(edURL->text(), QDate::currentDate()));
    wbPage->ShowPage(page);
}

int TFormParser::PageIndex() const {
    return m_pages->currentIndex();
}

void TFormParser::SetPage(int index) {
    m_pages->setCurrentIndex(index);
    btnBack->setEnabled(index > 0);
    // Next disappears on the last page, index 2 of 3, where there is nowhere further to go.
    btnNext->setVisible(index < m_pages->count() - 1);
    setWindowTitle(crn::CapFormParser + QStringLiteral(" - ") + ParserPageCaptions.at(index) +
                   QStringLiteral(" (шаг ") + QString::number(index + 1) + QStringLiteral(" из ") +
                   QString::number(m_pages->count()) + QLatin1Char(')'));
    // The table may have been changed on the second page since the lists were last filled, so they
    // are built again on entering the third.
    if (index == 2)
        FillColumnLists();
}

void TFormParser::PrevPage() {
    if (PageIndex() > 0)
        SetPage(PageIndex() - 1);
}

void TFormParser::NextPage() {
    // The address is required just when leaving the first page; going back is not checked at all.
    if (PageIndex() == 0 && edURL->text().trimmed().isEmpty()) {
        DialogService::show(MessageKind::Error, crn::CapError, crn::TxtNoAddress, MessageButton::Ok,
                            MessageButton::None, this);
        edURL->setFocus();
        return;
    }
    // A table must be chosen: a source without one has nothing to read.
    if (PageIndex() == 1 && (m_shown != m_chosen || btnUse->isEnabled() || m_chosen < 1)) {
        DialogService::show(MessageKind::Error, crn::CapError, crn::TxtNoTableChosen, MessageButton::Ok,
                            MessageButton::None, this);
        return;
    }
    if (PageIndex() < m_pages->count() - 1)
        SetPage(PageIndex() + 1);
}

void TFormParser::FillColumnLists() {
    // ShowTableInGrid() leaves no fixed row when a table is empty or cannot be read, so this
    // yields no columns instead of offering the error text as one.
    const int cols = sgTable->fixedRows() > 0 ? sgTable->colCount() : 0;
    for (int i = 0; i < 5; ++i) {
        cbCols[i]->clear();
        for (int c = 0; c < cols; ++c)
            cbCols[i]->addItem(sgTable->cell(c, 0));
        cbCols[i]->setMaxVisibleItems(qMax(1, cols));
        // Stored columns count from 1 and the list from 0: column 3 selects index 2. A stored 0,
        // or a column beyond the table's width, leaves nothing selected.
        cbCols[i]->setCurrentIndex(m_cols[i] >= 1 && m_cols[i] <= cols ? m_cols[i] - 1 : -1);
        ColumnChosen(i);
    }
}

// Lists the chosen column's values as a sample. With nothing selected the sample is cleared and
// the stored column stays as it was.
void TFormParser::ColumnChosen(int which) {
    const int c = cbCols[which]->currentIndex();
    lbCols[which]->clear();
    if (c < 0)
        return;
    // Kept at once, so the choice survives when the lists are cleared and refilled. The loop below
    // skips the title row: 11 grid rows give the values of rows 1 to 9.
    m_cols[which] = c + 1;
    // The last grid row is the spare one of zero height.
    for (int r = 1; r < sgTable->rowCount() - 1; ++r)
        lbCols[which]->addItem(sgTable->cell(c, r));
}

void TFormParser::accept() {
    auto fail = [this](const QString& text, QWidget* focus) {
        DialogService::show(MessageKind::Error, crn::CapError, text, MessageButton::Ok, MessageButton::None,
                            this);
        focus->setFocus();
    };
    if (edName->text().trimmed().isEmpty())
        return fail(crn::TxtNoSourceName, edName);
    // All five columns are required, and the focus goes to the first list without a selection.
    for (QComboBox* cb : cbCols)
        if (cb->currentIndex() < 0)
            return fail(crn::TxtNoColumn, cb);
    // Compares each pair once, with j after i. When two lists point at the same column, the focus
    // goes to the later one.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (cbCols[i]->currentIndex() == cbCols[j]->currentIndex())
                return fail(crn::TxtSameColumns, cbCols[j]);
    for (int i = 0; i < 5; ++i)
        m_cols[i] = cbCols[i]->currentIndex() + 1;
    QDialog::accept();
}

// Builds the source from the form and the choices. The id is read back after the save, so that a
// new source is known by the id it was saved under; a refusal leaves m_id alone.
bool TFormParser::SaveSource() {
    WaitCursor wait;
    RateSource source{m_id, edName->text(), edURL->text(), m_chosen, m_cols};
    if (!m_model.save(source))
        return false;
    m_id = source.id;
    return true;
}

bool ShowURLParser(int& id) {
    TFormParser wizard;
    // Id -1 starts with an empty form. For an existing source the page is downloaded here, so a
    // page that cannot be read raises its error before the window opens.
    if (id != -1)
        wizard.LoadSource(id);
    if (runModal(wizard) != QDialog::Accepted || !wizard.SaveSource())
        return false;
    // The caller's id changes only after OK and a successful save.
    id = wizard.SourceId();
    DialogService::show(MessageKind::Information, crn::CapAttention, crn::TxtDataSaved, MessageButton::Ok);
    return true;
}

#include "moc_TFormParser.cpp"
