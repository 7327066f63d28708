#pragma once

#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/TParamBlnc.h"
#include "core/model/TSelectedObj.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ACardModel;
class AccCardModel;
struct AccCardColumn;
class TGridDate;
class TfBsnSelector;
class TfObjList;
struct CardAccountList;
namespace ravel {
class ClientDataSet;
class StringGrid;
} // namespace ravel

/// The object of column 0 of an operation row: what opening its operation needs.
struct TAccCardOperDate {
    qint64 id_Oper = -1;
    int OperVid = 0;
    bool is_Mirr = false;
    bool OperTypeIn = false;
    ravel::Value Id_Currency_Offer;
};

/// What both account card windows do alike with their grid, pickers and operation rows.
namespace acccard {

// The cells' style codes, as the painting reads them.
enum Style { StyleValue = 0, StyleText = 1, StyleHeader = 4, StyleStrong = 5 };

/// The tool bar with "Просмотр", "Печать", "Операция" and "В Excel", added to the layout.
QToolBar* addToolBar(QWidget& w, QVBoxLayout& layout, QAction*& preview, QAction*& print, QAction*& prop,
                     QAction*& exportAction);
/// The row of the account's name and the currency list; the settlements name their counterparty and add
/// its chooser ("...", when given).
void addOwnerRow(QWidget& w, QVBoxLayout& layout, QLineEdit*& edObjName, QComboBox*& lcCur,
                 const QString& label = QStringLiteral("Счет:"), QToolButton** chooser = nullptr);
/// The account chooser "...": the accounts of the businesses where the user may see cards, starting at the
/// current account; false when the user cancels.
bool chooseAccount(QWidget* owner, const ravel::Value& current, TSelectedObj& chosen);
/// The pickers' whole days with the chosen account: the record a card keeps after "..." until its refresh.
TParamBlnc chosenAccount(const TSelectedObj& chosen, const QDateEdit& from, const QDateEdit& to);
QDateEdit* newDatePicker(QWidget& w, const QString& name);
QToolButton* newRefreshButton(QWidget& w);
ravel::StringGrid* addGrid(QWidget& w, QVBoxLayout& layout);
/// The row of the selection's sum and "Закрыть".
void addBottomRow(QWidget& w, QVBoxLayout& layout, QLineEdit*& Edit1, QPushButton*& btnClose);

QDate dateOf(const ravel::Value& v);
/// Puts the record's dates (those not Null) into the pickers; the record of the pickers' whole days.
TParamBlnc wholeDays(const TParamBlnc& params, QDateEdit& from, QDateEdit& to);
/// The record with the pickers' whole days, the pickers as the user left them.
TParamBlnc pickerDays(const TParamBlnc& params, const QDateEdit& from, const QDateEdit& to);
/// Writes a styled cell, growing the grid to the row.
void setCell(ravel::StringGrid& grid, int col, int row, int style, const QString& text);
/// The "все" item, then one item per currency of the set.
void fillCurrencies(QComboBox& box, ravel::ClientDataSet& currencies);
/// The extra-data choice of the simple cards: the model's items, the chosen one's value (Null when none),
/// choosing by value (a value the list lacks leaves the choice alone).
void fillDocs(QComboBox& box, const ACardModel& model);
ravel::Value docValue(const QComboBox& box);
void selectDoc(QComboBox& box, const ACardModel& model, const ravel::Value& value);
/// The model on another business: its currencies and extra data anew, the chosen extra data kept.
void setBusiness(ACardModel& model, QComboBox& currencies, QComboBox& docs, const ravel::Value& business);
/// The columns into the card's column set.
void addColumns(TGridDate& cols, const QVector<AccCardColumn>& columns);
/// The column cards on another business: their model's columns and currencies anew.
void setBusiness(AccCardModel& model, TGridDate& cols, QComboBox& currencies, const ravel::Value& business);
/// Keeps the column layout once the model has read one.
void saveLayout(const AccCardModel& model, TGridDate& cols);

const TAccCardOperDate* operationOf(const QVector<TAccCardOperDate>& opers, int row);
/// Makes current the row of the operation, if the grid still shows it.
void selectOperation(ravel::StringGrid& grid, const QVector<TAccCardOperDate>& opers, int firstRow,
                     qint64 id);
/// Opens the operation read-only in its window; an operation of kind 0 only where `empties` is set.
void openOperation(QWidget* parent, const TAccCardOperDate& op, bool empties);

/// The extended cards' business row: the business chooser, made in the window so that its settings key
/// names the window's class.
TfBsnSelector* addBusinessRow(QWidget& w, QVBoxLayout& layout);
/// The object list above the grid, with a splitter between them, taking the height stored under the key.
QSplitter* addListAndGrid(QWidget& w, QVBoxLayout& layout, TfObjList*& list, ravel::StringGrid*& grid,
                          const QString& heightKey);
void saveListHeight(const TfObjList& list, const QString& heightKey);
/// The list offers accounts and account groups of the business, at most 40, kept per window and business.
void initAccountList(TfObjList& list, const ravel::Value& business);
/// Whether two businesses are one, any two of none (Null or -1) alike.
bool sameBusiness(const ravel::Value& a, const ravel::Value& b);
/// The listed objects' names, comma-separated.
QString listedNames(const TfObjList& list);
/// What the list and the chooser ask for.
CardAccountList accountListOf(const TfObjList& list, const TfBsnSelector& business);
/// True when the list holds an entry; otherwise the list gets the focus and the user is told to choose.
bool checkAccountListed(TfObjList& list, QWidget* parent);

/// Widens every shown column to its widest text (bold where the cell is) in the first maxRows data rows
/// and the header rows, a cell over several columns widening the last of them (a text line across the
/// whole grid measures nothing), column 0 (the groups' buttons) narrow; a column hidden by
/// "Настройка" (one pixel) stays hidden and a wider column keeps its width. Columns from `exactFrom` to
/// `exactTo` take their fit even when narrower (a card's currency pairs change with every result).
void fitColumns(ravel::StringGrid& grid, int maxRows, int exactFrom = 0, int exactTo = -1);
/// Column 1 ("Тип") of an operation row shows the picture of its operation's kind.
void showKindIcons(ravel::StringGrid& grid, const QVector<TAccCardOperDate>& opers);

void updateSum(ravel::StringGrid& grid, QLineEdit& sum);
void printSetup(ravel::StringGrid& grid, const QString& title);
void preview(ravel::StringGrid& grid, QWidget* parent, const QString& title);
void print(ravel::StringGrid& grid, QWidget* parent, const QString& title);

/// Checks right 2001, opens a new card of the window's kind and loads it.
template <class Card> void show(const TParamBlnc& params) {
    DM->CheckRight(ravel::func::AccountCard, ravel::Value());
    auto* w = new Card;
    try {
        w->show();
        w->Open(params);
    } catch (...) {
        delete w;
        throw;
    }
}

} // namespace acccard
