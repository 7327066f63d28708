#pragma once

#include "catalogs/currencies/model/RateSourceModel.h"

#include <QDialog>
#include <QStringList>
#include <QTextBrowser>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
namespace ravel {
class StringGrid;
}

/// A read-only view of a downloaded page that fetches nothing: images, style sheets and links that the
/// page names are neither loaded from the network nor read from disk.
class TPageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TPageView(QWidget* parent = nullptr);
    /// Shows the page with "Таблица N" above its N-th table.
    void ShowPage(const QStringList& page);
    QVariant loadResource(int type, const QUrl& name) override;
};

/// "Настройка загрузки курсов валют": a rate source's address, its table and columns, picked by looking
/// at the page and its tables.
class TFormParser : public QDialog {
    Q_OBJECT
public:
    explicit TFormParser(QWidget* parent = nullptr);

    /// Reads "dsURLProp" of the source and initialises with it; a page that cannot be read raises.
    void LoadSource(int id);
    /// Puts name and template in place, keeps the choices; with a template downloads the page (a failure
    /// raises "Невозможно прочитать страницу с адресом " and the address), counts and shows its tables.
    void Initialise(const QString& name, const QString& urlTemplate, int table,
                    const std::array<int, 5>& cols);
    void ShowTable(int n);
    void UseTable();
    void Parse();
    /// "Назад" / "Далее".
    void PrevPage();
    void NextPage();
    int PageIndex() const;
    /// OK's checks; closes with OK when they pass.
    void accept() override;
    /// Saves through "Crn_URLAdd" / "Crn_URLEdit" in a server transaction; false on a refusal.
    bool SaveSource();

    int SourceId() const { return m_id; }
    int TableCount() const { return m_tableCount; }
    int ShownTable() const { return m_shown; }
    int ChosenTable() const { return m_chosen; }
    const QStringList& Page() const { return m_page; }

private:
    QLineEdit* edName = nullptr;
    QLineEdit* edURL = nullptr;
    QToolButton* btnBrowse = nullptr;
    TPageView* wbPage = nullptr;
    ravel::StringGrid* sgTable = nullptr;
    QPushButton* btnPrevTable = nullptr;
    QPushButton* btnNextTable = nullptr;
    QPushButton* btnUse = nullptr;
    QPushButton* btnParse = nullptr;
    QLabel* lblTable = nullptr;
    /// Name, letter ISO code, numeric ISO code, units, rate.
    std::array<QComboBox*, 5> cbCols{};
    std::array<QListWidget*, 5> lbCols{};
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void SetPage(int index);
    void FillColumnLists();
    void ColumnChosen(int which);
    void BrowseTemplate();

    QStackedWidget* m_pages = nullptr;
    RateSourceModel m_model;
    int m_id = -1;
    QStringList m_page;
    int m_tableCount = 0;
    int m_shown = 0;
    bool m_readable = false;
    int m_chosen = -1;
    std::array<int, 5> m_cols{};
};

/// Shows the wizard for a source (-1: a new one); after OK saves it, reports "Данные успешно сохранены"
/// and answers true with the (new) id.
bool ShowURLParser(int& id);
