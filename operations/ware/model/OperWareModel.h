#pragma once

#include "common/OperKinds.h"
#include "core/model/ModelCheck.h"
#include "core/model/TOperParamz.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/LoadedRows.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/ware/model/OneWareSettings.h"
#include "operations/ware/model/WareDefPrices.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

class DataModule;

/// A ware operation (kind 1) or a reservation (kind 201) without its frame: the header, the lines, the
/// distributions and the extra data, the choices of the header's controls, loading in every mode of the
/// opening parameters, the header rules (own and other object, type, inner move or priced), the check
/// with its messages in order, the change list, and storing. The line rules are OperWareLines'.
class OperWareModel {
public:
    explicit OperWareModel(DataModule& dm);
    OperWareModel(const OperWareModel&) = delete;
    OperWareModel& operator=(const OperWareModel&) = delete;

    /// The session the operation is read and stored in.
    DataModule& session() const { return m_dm; }

    ravel::ClientDataSet cdsOperFin;
    ravel::ClientDataSet cdsOperWare;
    ravel::ClientDataSet cdsOperWare201;
    ravel::ClientDataSet cdsFormal;
    ravel::ClientDataSet cdsFunc;
    OperExtDataModel ext;

    /// The dataset behind the grid: the reservation's lines or the ware operation's.
    ravel::ClientDataSet& lines() { return *m_lines; }
    const ravel::ClientDataSet& lines() const { return *m_lines; }

    // Frame state.
    TOperParamz FParamz;
    int FOperVid = ravel::operkind::Ware;
    int FSrcOperVid = ravel::operkind::Ware;
    bool FInnerMove = false;
    bool FHighlight = false;
    ravel::Value FOldKoef;
    ravel::Value FBsnCur;
    bool FSameMeasure = true;

    // What the header's controls show; the frame copies its widgets in and out.
    int typeIndex = -1; ///< "Тип операции": 0 incoming, 1 outgoing, -1 none
    bool typeEnabled = true;
    ravel::Value operCur; ///< settlement currency chosen
    QString operCurName;
    bool offsetChecked = false; ///< "Зачесть в другой валюте"
    bool otherPanelEnabled = true;
    bool currencyPanelEnabled = true;
    ravel::Value sysCur; ///< offset currency chosen
    QString sysCurName;
    int koeffIndex = 0; ///< "Суть операции"
    bool distribEnabled = false;

    /// Runs after the header's state changed (every post of the header): the frame refreshes its controls.
    std::function<void()> changed;
    /// Runs when a stored operation's header has been read, before the rest of it: the frame sends ahead
    /// the reads its controls will make.
    std::function<void()> headerRead;
    /// Runs once the operation is asked for, before its header is taken: the frame lays out what needs
    /// none of it while the server reads it.
    std::function<void()> operationAsked;
    /// Runs once the header is taken and the rest of the operation asked for, while the server still reads
    /// the lines: the frame shows what needs none of them.
    std::function<void()> linesAwaited;
    /// Where "Отоварить" puts the ware it makes.
    OneWareSettings oneWare;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const { return FParamz.id_Oper; }
    bool IsRez() const { return FParamz.IsRez; }
    bool readOnly() const { return FParamz.ReadOnly; }
    /// The header is a reservation (kind 201).
    bool isRezHeader() const;
    /// Offsetting: the check box is checked and its panel enabled.
    bool offsetting() const { return offsetChecked && otherPanelEnabled && !FInnerMove; }
    bool outgoing() const { return typeIndex == 1; }

    ravel::Value header(const char* name) const;
    void setHeader(const char* name, const ravel::Value& value);
    /// Puts the header in edit state (appending its row when the provider answered none).
    void editHeader();
    void postHeader();

    // Header.
    /// The type and the own object must be chosen before the other object (and a ware) is.
    ModelCheck needTypeAndOwn() const;
    /// The own object chosen in the selector (kind 3 warehouse, 4 manufacture). Another business drops
    /// the other object, the counterparty, the cost-price currency and every line.
    void setOwnObject(const TSelectedObj& sel);
    /// The other object; answers whether it changed. askReprice: an outgoing operation turned to a
    /// representative with lines asks whether the prices are to be refreshed (the caller then reprices).
    bool setOtherObject(const TSelectedObj& sel, bool& askReprice);
    /// The kind and id of the other object preset in the selector.
    void otherPreset(TSelectedObj& sel) const;
    /// The kinds the other object may be (a mask of the selector).
    quint16 otherMask() const;
    void setType(int index);
    void setOffset(bool checked);
    /// The settlement currency chosen: the lines show the costs the save gives them at its rate.
    void setOperCurrency(const ravel::Value& id, const QString& shortName);
    int GetKoeff() const;
    void SetKoeff(int koeff);
    void setFormal(const ravel::Value& id);
    void setFunc(const ravel::Value& id);
    /// Opens the business's distributions.
    void reopenDistribs();
    /// Asks for the business's distributions; they are read when opened.
    void prefetchDistribs();
    /// Adds a formal (or functional) distribution of that name under the operation's business and reopens
    /// the lists; the new id, none when the server refused.
    std::optional<ravel::Value> addDistrib(bool functional, const QString& name);
    /// Inner move or priced, and what the offset panel offers.
    void RefreshState();
    /// The default price and cost price of the current line from the server, and the header's mode; with
    /// reprice the price too (when the settlement currency is the business's).
    void LinePrice(bool reprice);
    /// LinePrice over every line (nothing when read only, nor for a reservation without reprice).
    void RepriceLines(bool reprice);
    void CheckSameMeasure();
    /// The server's figures of every line's ware asked at once, before a pass edits the lines one by one.
    void prefetchFigures();
    /// Captions of the own and other object are marked while the object has no main-catalog link.
    bool ownUnlinked() const;
    bool otherUnlinked() const;

    // Checking and storing.
    /// The check before saving, messages in order; ask answers the distribution questions (Yes = true).
    /// A distribution the user goes to choose ends the check with no text but the field to focus.
    ModelCheck CheckData(const std::function<bool(const QString& text)>& ask);
    static bool stops(const ModelCheck& c) { return !c.passed() || !c.field.isEmpty(); }
    void StoreControls();
    /// The changed fields of an existing operation, in the order the confirmation lists them.
    QStringList changeList();
    bool IsModified() const;
    /// Takes the operation as the editor opened it, once its controls are shown (their state stored).
    void markLoaded();
    /// An operation, new or stored, nobody has typed into since markLoaded: closing it loses nothing. What
    /// loading and the controls wrote into its rows counts for nothing.
    bool untouched();
    /// Sends header, lines and extra data in one server transaction; false when nothing was to send.
    bool StoreOper();

    // Stock.
    /// The current line against the stock of its source warehouse, in the line's measure; available and
    /// required are the figures of the refusal.
    bool CheckWareStock(double& available, double& required);
    /// Every line passes the stock check; on false the failing line is current.
    bool CheckAmount(double* available = nullptr, double* required = nullptr);
    /// The visa check's text for a line refused by the stock check.
    QString stockMessage(double available, double required) const;
    /// The visa check's text on a line whose ware the warehouse lacks (quantities in the line's measure).
    static QString stockText(const QString& ware, double available, double required, const QString& measure);

    /// The lines' sum ("SS") and offset sum (-1 while not offsetting).
    ravel::Value GetPaySumm() const;
    ravel::Value GetPaySummSys() const;

    /// The frame refuses the grid's own appends while it is on; a routine of the model that appends a line
    /// switches it off.
    bool insertGuard = true;
    /// The source warehouse of the stock check, Null when none.
    ravel::Value stockSource() const;

private:
    /// What the header makes of a line's prices (LinePrice), worked out once for a pass over the lines.
    struct PriceMode {
        bool inner = false;  ///< no representative and no production: prices are the default ones
        bool costed = false; ///< from an own warehouse to a representative: costed in the business's currency
        bool costs = false;  ///< outgoing from an own place: the lines show what the server costs them at
        bool incoming = false;      ///< a line costs its own price at the operation's rate
        WareDefPrices::Place place; ///< the own place and the operation the figures are asked for
        /// The server's figures are asked for: a repriced line, an inner move, a cost.
        bool asks(bool reprice) const {
            return (reprice || inner || costs) && !(place.warehouse.isNull() && place.manufact.isNull());
        }
    };
    PriceMode priceMode() const;
    /// A line's new price (when the mode sets one) and cost price.
    struct LinePrices {
        std::optional<ravel::Value> price;
        ravel::Value cost;
    };
    /// What the mode makes of a line of that ware and coefficient (and the header's state it sets on the
    /// way); none when the line has no ware or the server has no price for it. prices: the server's figures
    /// of the lines' wares at the mode's place (WareDefPrices::load with pm.place, when pm.asks).
    std::optional<LinePrices> pricesOf(const PriceMode& pm, bool reprice, const ravel::Value& goods,
                                       const ravel::Value& realKoef, const ravel::Value& linePrice,
                                       const WareDefPrices& prices);
    /// An incoming line's cost at that price: the price in the business's currency, Null where only the
    /// save knows the rate (another currency than the stored one's).
    ravel::Value incomingCost(const ravel::Value& price) const;
    /// The line being edited shows the cost the save will store: every line the save writes is costed
    /// anew (an outgoing one at the server's figure, an incoming one at its price).
    void followLine();
    /// The server's figures of those wares for that mode (nothing asked when it needs none): asked anew
    /// (fresh) or only for the wares not asked at the mode's place yet.
    const WareDefPrices& figuresFor(const PriceMode& pm, bool reprice, const QVector<qint64>& goods,
                                    bool fresh);
    /// The current line's prices through the edit cycle.
    void linePrice(const PriceMode& pm, bool reprice);
    /// The header's cost-price currency after a line was priced.
    void takeCostCurrency(const PriceMode& pm);
    void setupLines(ravel::ClientDataSet& ds, bool reservation);
    void reopenLines(qint64 id);
    void setLinesParams(ravel::ClientDataSet& ds, qint64 id);
    void shipReservation();
    void makeOneWare();
    void clearReservationSides();
    void rememberStored();
    void clearOffsetSums();

    DataModule& m_dm;
    ravel::ClientDataSet* m_lines = &cdsOperWare;
    bool m_inState = false;
    /// Base units this operation takes from its source warehouse as stored: the server's stock already
    /// lacks them while the operation is saved and not visaed.
    QHash<qint64, double> m_storedTake;
    ravel::Value m_storedSource;
    /// The settlement currency whose rate the header holds as stored (Null: none known): the save keeps
    /// that rate while the currency stays.
    ravel::Value m_rateCur;
    /// The server's figures last asked, kept for the lines edited one by one.
    WareDefPrices m_figures;
    /// "Отоварить": the new ware is created with the save, in its transaction.
    bool m_pendingWare = false;
    LoadedRows m_loadedHeader;
    LoadedRows m_loadedLines;
    LoadedRows m_loadedExt;
};
