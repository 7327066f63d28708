#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/CardRequest.h"
#include "core/grid/TGridDate.h"
#include "core/model/TParamBlnc.h"

#include <QFlags>
#include <QSize>
#include <QWidget>
#include <exception>
#include <memory>

class QCheckBox;
class QLabel;
class ACardAdvModel;
class ACardModel;
class AccCardModel;
namespace acccard {
struct SideGrid;
}

/// How a card lays its rows out, and so which model reads them: the first versions' sides of the balance
/// (ACardModel), a pair of columns per currency (AccCardModel), or the first extended card's postings
/// (ACardAdvModel).
enum class CardGrid { Sides, Currencies, Postings };

/// What a card offers beyond the grid, the period and the owner.
enum class CardFeature {
    DateMenu = 0x1,       // "Дата" before the pickers, which start no earlier than the menu's first day
    HideColumns = 0x2,    // "Настройка" narrows a column to one pixel
    ColumnSet = 0x4,      // "Настройка" chooses and orders the ordinary columns
    ClientExport = 0x8,   // "Экспорт для клиента"
    OperationMenu = 0x10, // "Операция" on the grid's pop-up menu
    GridExport = 0x20,    // "Экспорт в Excel" on the grid's pop-up menu, under the window's title
    OpensEmpty = 0x40,    // an operation of kind 0 opens in its window too
    CaptionNamesOwner = 0x100, // the caption ends with the owner's name once read
    OwnerWithBusiness = 0x200, // the user's only owner is named with its business
};
Q_DECLARE_FLAGS(CardFeatures, CardFeature)
Q_DECLARE_OPERATORS_FOR_FLAGS(CardFeatures)

/// One card window as data: its names and keys, whose movements it shows, how, and what it offers.
struct CardKind {
    const char* name; // the object name, which the object list's settings key names too
    const char* caption;
    CardOwnerKind owner; // one account, one counterparty, or the listed accounts of a business
    CardGrid grid;
    const char* placementKey; // under the user's key: the window's place
    const char* settingsKey;  // the side grids' widths and extra data, the listed cards' list height
    const char* optionsKey;   // the settlements' "По группам"; nullptr: none
    const char* titlePrefix;  // the currency cards' export and print title before the owner's name
    CardFeatures features;
    QSize size;
};

/// The six cards: the first and second account card, the first and second settlements, the first and
/// second extended card.
namespace cardkinds {
extern const CardKind AccountCard;
extern const CardKind AccountCardV2;
extern const CardKind Settlements;
extern const CardKind SettlementsV2;
extern const CardKind AccountsCard;
extern const CardKind AccountsCardV2;
} // namespace cardkinds

/// The account cards and the settlements with a counterparty: one window over the grid, the period and
/// the owner (an account or a counterparty with "...", or a business's list of accounts), the tool bar,
/// the sum of the selection and "Закрыть", what differs between the cards read from its kind. A refresh
/// asks for the pickers' period and keeps the current operation; an operation row opens its operation
/// read-only. The derived windows name the kind and publish its model.
class CardWindow : public QWidget {
    Q_OBJECT
public:
    /// The commands a kind offers; those it lacks are null.
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aExportClient = nullptr;
        QAction* aSettings = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aGridExport = nullptr;
    };

    ~CardWindow() override;

    const Actions& actions() const { return m_actions; }
    /// The currency cards' column set.
    TGridDate& columns() { return m_cols; }

    /// Puts the record's dates (those not Null) into the pickers and loads the pickers' whole days; a
    /// listed card takes the record's business, its account and account group (or the list kept for that
    /// business). The first extended card does not take the record's dates.
    void Open(const TParamBlnc& params);
    /// Reads the record's owner over the record's period (a card of one owner), or the listed accounts.
    void Load(const TParamBlnc& params);
    /// Lays the last result out again; nothing is asked.
    void FillGrid();
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;
    /// Puts the period of a date-menu item into the pickers.
    void applyDateItem(int item);
    /// Stores a currency card's column layout, unless the columns were just reset by a business change.
    void saveLayout();
    /// The title of the export.
    QString title() const;
    /// The title of the printed pages.
    QString printTitle() const;

protected:
    CardWindow(const CardKind& kind, QWidget* parent);
    /// Builds the window; called by the derived window's constructor, so that the business chooser's
    /// settings key names the derived class.
    void setUp();

    ACardModel& sideModel() { return *m_sides; }
    AccCardModel& currencyModel() { return *m_currencies; }
    ACardAdvModel& postingsModel() { return *m_postings; }

private:
    bool has(CardFeature f) const { return m_kind.features.testFlag(f); }
    bool listed() const { return m_kind.owner == CardOwnerKind::AccountList; }
    QString key(const char* name) const;
    const acccard::SideGrid& sideGrid() const;
    int fixedRows() const;
    void addDateRow(QVBoxLayout& layout);
    void addGridMenu();
    void connectCommands();
    ravel::Value& ownerId();
    void loadOne(const TParamBlnc& params);
    void loadListed();
    /// Whether the last result shows an operation: text and state rows open nothing.
    bool holdsOperation() const;
    void setBusiness(const ravel::Value& business);
    void chooseAccount();
    void chooseCounterparty();
    void refresh();
    void businessChanged();
    void openOperation();
    void settings();

    const CardKind& m_kind;
    QLineEdit* edObjName = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QComboBox* lcCur = nullptr;
    QLabel* lbCrn = nullptr;
    QToolButton* btnDate = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QComboBox* cbDoc = nullptr;
    QCheckBox* cbGrp = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    TfObjList* fObjList1 = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    std::unique_ptr<ACardModel> m_sides;
    std::unique_ptr<AccCardModel> m_currencies;
    std::unique_ptr<ACardAdvModel> m_postings;
    TGridDate m_cols;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row; id_Oper -1 where a row holds none
    bool m_applying = false;           // the record's business is being set, not chosen
};
