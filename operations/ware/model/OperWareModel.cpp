/*
 * Holds one ware operation while it is edited: a header row, its lines in one of two datasets, and
 * choices such as type, currencies and coefficient, which reach the header when StoreControls
 * runs. LoadOper must come first, since it reads the header, picks the line dataset and works out
 * the panels and costs. Later changes of an object or the currency go through RefreshState and a
 * pricing pass that shares one cache of server figures, m_figures. CheckData and StoreOper both
 * begin by storing the controls, and a successful save takes new snapshots for later comparison.
 * While m_inState is set, RefreshState and followLine do nothing, so a half-read operation is not
 * recalculated.
 */
#include "operations/ware/model/OperWareModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/OptionFlags.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/model/SaveOperRecord.h"
#include "operations/ware/model/WareOperHeader.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace ravel;
using OperFields::fieldValue;
using OperFields::setIfDiffers;

namespace {

// Amounts pass through products and divisions, so equal quantities can differ in the last bits:
// 0.3 available against 0.1 + 0.2 required gives about -5.6e-17 and must still count as enough.
// The same bound tells a real remainder from none in shipReservation and a payable sum from zero
// in CheckData.
constexpr double StockEpsilon = 1e-9;

QString name(const char* n) {
    return QString::fromLatin1(n);
}

// Holds a dataset's change log off for a scope (when asked to).
class LogPaused {
public:
    // The previous setting is read before it is changed, so nested scopes put back what they
    // found. With pause false the flag is left as it is here, but the destructor still writes the
    // remembered value.
    LogPaused(ClientDataSet& ds, bool pause) : m_ds(ds), m_was(ds.logChanges()) {
        if (pause)
            m_ds.setLogChanges(false);
    }
    ~LogPaused() { m_ds.setLogChanges(m_was); }
    LogPaused(const LogPaused&) = delete;
    LogPaused& operator=(const LogPaused&) = delete;

private:
    // The dataset is borrowed and has to outlive the guard.
    ClientDataSet& m_ds;
    bool m_was;
};

// The indexes of the fields a line's calculation reads and writes, looked up again only when the dataset's
// fields are not those found last (a name compared is cheaper than a name looked up).
struct LineCalcFields {
    // The -1 fails the range test in holds, so the first bind looks the names up. On ordinary
    // lines issued and delta stay at -1 and must not be used as indexes.
    int amount = -1;
    int price = -1;
    int sum = -1;
    int issued = -1;
    int delta = -1;

    // The range is tested before the field is touched, because an index remembered from an earlier
    // layout may lie past the end of the present one.
    static bool holds(const ClientDataSet& d, int i, QLatin1StringView name) {
        return i >= 0 && i < d.fieldCount() && d.field(i)->fieldName() == name;
    }
    // Checks each remembered index against the present layout and looks up by name just those that
    // no longer fit. If AmountOper moves from index 3 to 4, the name at 3 differs and the index is
    // found again.
    void bind(const ClientDataSet& d, bool reservation) {
        const auto find = [&d](int& i, QLatin1StringView name) {
            if (!holds(d, i, name))
                i = d.fieldByName(QString(name))->index();
        };
        find(amount, QLatin1StringView("AmountOper"));
        find(price, QLatin1StringView("PriceOper"));
        find(sum, QLatin1StringView("SummOper2"));
        if (reservation) {
            find(issued, QLatin1StringView("AmountOperBaseMS_1"));
            find(delta, QLatin1StringView("delta"));
        }
    }
};

// A null coefficient counts as 1, so an amount of 5 without one is 5 base units. Any other stored
// value is passed on unchanged.
double koefOf(const Value& realKoef) {
    return realKoef.isNull() ? 1.0 : realKoef.toDouble();
}

// Without a business the answer is null and no call goes to the server.
Value bsnCur(ServerConnection& connection, const Value& business) {
    if (business.isNull())
        return Value();
    return connection.call(names::method::GetBsnCur, {Value(business.toInt())});
}

} // namespace

// Only wires the datasets to their providers and handlers; the reading starts in LoadOper. The
// calculated line fields are added here, before the line datasets are first opened.
OperWareModel::OperWareModel(DataModule& dm) : ext(*dm.rsCA), m_dm(dm) {
    cdsOperFin.setProvider(m_dm.rsCA, names::provider::dsOperProp_v2);
    cdsOperWare.setProvider(m_dm.rsCA, names::provider::dsOperWare);
    cdsOperWare201.setProvider(m_dm.rsCA, names::provider::dsOperWare201);
    cdsFormal.setProvider(m_dm.rsCA, names::provider::dsFormal);
    cdsFunc.setProvider(m_dm.rsCA, names::provider::dsFunc);
    setupLines(cdsOperWare, false);
    setupLines(cdsOperWare201, true);
    // Posting the header is what brings the panels up to date, so methods that end with postHeader
    // need no refresh of their own for header fields.
    cdsOperFin.afterPost = [this](ClientDataSet&) { RefreshState(); };
}

// Gives both line datasets the same calculated sum and measure check; a reservation also gets
// delta, the part not yet issued.
void OperWareModel::setupLines(ClientDataSet& ds, bool reservation) {
    ds.addField(QStringLiteral("SummOper2"), FieldType::Float, 0, FieldKind::Calculated);
    ds.addField(QStringLiteral("Numb"), FieldType::Integer, 0, FieldKind::Calculated);
    if (reservation)
        ds.addField(QStringLiteral("delta"), FieldType::Float, 0, FieldKind::Calculated);
    // The fields are found by name once per layout, not once per line: a read computes every line's sum.
    auto fields = std::make_shared<LineCalcFields>();
    // The handler holds the index cache through a shared pointer, so the indexes found for one
    // line serve the next, and copies of the handler use the same cache.
    ds.onCalcFields = [reservation, fields](ClientDataSet& d) {
        LineCalcFields& f = *fields;
        f.bind(d, reservation);
        const Value amount = d.field(f.amount)->value();
        const Value price = d.field(f.price)->value();
        // A line without an amount counts its price as its sum.
        const bool noAmount = amount.isNull() || amount.toDouble() == 0;
        // Amount 3 at price 2.5 gives 7.5, amount 0 or null at price 40 gives 40, and an amount
        // without a price gives null. GetPaySumm adds up this field, so a change here changes the
        // operation's total.
        d.field(f.sum)->setValue(
            noAmount ? price : (price.isNull() ? Value() : Value(amount.toDouble() * price.toDouble())));
        // With 10 reserved and 4 issued, delta is 6.
        if (reservation)
            d.field(f.delta)->setValue(Value(amount.toDouble() - d.field(f.issued)->value().toDouble()));
    };
    // A pass over every line (controls disabled) looks at the measures once at its end, not per line.
    ds.afterPost = [this](ClientDataSet& d) {
        if (!d.controlsDisabled())
            CheckSameMeasure();
    };
    ds.afterDelete = [this](ClientDataSet& d) {
        if (!d.controlsDisabled())
            CheckSameMeasure();
    };
}

// Goes by the header, not by FOperVid. The two differ during a load when a reservation is opened
// in the ware editor, until LoadOper rewrites OperVid.
bool OperWareModel::isRezHeader() const {
    return header("OperVid").toInt() == operkind::Reservation;
}

// A closed or empty header reads as null, so callers can ask for a field before anything is
// loaded.
Value OperWareModel::header(const char* n) const {
    if (!cdsOperFin.active() || cdsOperFin.isEmpty())
        return Value();
    return fieldValue(cdsOperFin, n);
}

// Leaves the header in edit state, so that several fields can be set in one cycle; the caller has
// to finish with postHeader.
void OperWareModel::setHeader(const char* n, const Value& value) {
    editHeader();
    setIfDiffers(cdsOperFin, n, value);
}

// Gives the header its one row if there is none yet. A header already in edit or insert state is
// left alone, so nested calls do not disturb values set but not yet posted.
void OperWareModel::editHeader() {
    if (cdsOperFin.state() == DataSetState::Edit || cdsOperFin.state() == DataSetState::Insert)
        return;
    if (cdsOperFin.isEmpty())
        cdsOperFin.append();
    else
        cdsOperFin.edit();
}

void OperWareModel::postHeader() {
    if (cdsOperFin.state() == DataSetState::Edit || cdsOperFin.state() == DataSetState::Insert)
        cdsOperFin.post();
}

// Only the reservation dataset gets the mode parameter, and it is recognised by address, so ds has
// to be the member itself and not a copy. Call this before the open or prefetch that uses the
// parameters.
void OperWareModel::setLinesParams(ClientDataSet& ds, qint64 id) {
    ds.setParam(OperTexts::ParOper, Value(id));
    if (&ds == &cdsOperWare201)
        ds.setParam(WareTexts::ParMode, Value(0));
}

// Works on whatever m_lines points at, so the dataset must be chosen first. The change handlers
// are attached again after each open, and a field the dataset lacks is passed over. setOwnObject
// calls this with -1, the id that stands for an operation not yet stored.
void OperWareModel::reopenLines(qint64 id) {
    m_lines->close();
    setLinesParams(*m_lines, id);
    m_lines->open();
    for (const char* n : {"AmountOper", "PriceOper", "SummSys", "RealKoef"})
        if (Field* field = m_lines->findField(QString::fromLatin1(n)))
            field->onChange = [this](Field&) { followLine(); };
    CheckSameMeasure();
}

// Asks for both distribution lists of the header's business without opening them. The business
// must be in the header by now, and the caller opens both datasets later, at the point where their
// answers are due.
void OperWareModel::prefetchDistribs() {
    const Value bsn = header("id_business");
    for (ClientDataSet* ds : {&cdsFormal, &cdsFunc}) {
        ds->close();
        ds->setParam(OperTexts::ParBsn, bsn.isNull() ? Value() : Value(bsn.toInt()));
        ds->prefetch();
    }
}

void OperWareModel::reopenDistribs() {
    prefetchDistribs();
    cdsFormal.open();
    cdsFunc.open();
}

// The server answers -1 when nothing was added; the caller then gets nullopt and the lists stay as
// they are. Otherwise both lists are read again, so that the returned id can be found in them.
std::optional<Value> OperWareModel::addDistrib(bool functional, const QString& name) {
    QVector<Value> args{Value(name), Value(header("id_business").toInt())};
    const Value id = m_dm.rsCA->call(
        functional ? names::method::OP_FuncDistribAdd : names::method::OP_FormalDistribAdd, args);
    if (id.toInt() == -1)
        return std::nullopt;
    reopenDistribs();
    return id;
}

// The order of the phases matters. The header is opened before anything that depends on its
// business or kind, m_lines is chosen after OperVid is settled, and a copy takes the id -1 only
// after the source's lines and extra values are read. Panels and costs come last, once m_inState
// is off.
void OperWareModel::LoadOper(const TOperParamz& params) {
    FParamz = params;
    FOperVid = FParamz.IsRez ? operkind::Reservation : operkind::Ware;
    FHighlight = FParamz.id_Oper != -1;
    m_pendingWare = false;
    m_figures = WareDefPrices();
    m_inState = true;
    cdsOperFin.close();
    cdsOperFin.setParam(OperTexts::ParOper, Value(FParamz.id_Oper));
    cdsOperFin.setParam(OperTexts::ParMirr, Value(FParamz.is_Mirr));
    if (FParamz.id_Oper != -1) {
        // The operation's lines and extra values are asked for with its header, in one write: the server
        // reads them while the header is taken in here. The extra values, which need only the operation, go
        // first: they are taken in while the server reads the header, not after the last line.
        const SendsTogether together(m_dm.rsCA);
        if (FOperVid != operkind::Reservation)
            ext.prefetchOper(FParamz.id_Oper);
        cdsOperFin.prefetch();
        ClientDataSet& lines = FOperVid == operkind::Reservation ? cdsOperWare201 : cdsOperWare;
        lines.close();
        setLinesParams(lines, FParamz.id_Oper);
        lines.prefetch();
    }
    if (operationAsked)
        operationAsked();
    // The extra values of a stored ware operation are taken before the header is open, so their
    // business is not known yet; noteBusiness supplies it right after the open.
    const bool extAsked = FParamz.id_Oper != -1 && FOperVid != operkind::Reservation;
    if (extAsked)
        ext.LoadExtDataVal(Value(FParamz.id_Oper), Value());
    cdsOperFin.open();
    if (extAsked)
        ext.noteBusiness(header("id_business"));
    bool distribsAsked = false;
    if (FParamz.id_Oper != -1) {
        // The reads that need the header's business (the frame's, the two distribution lists) go in one
        // write now and are taken after the lines and the extra values: the server answers in the order
        // asked, and the lines are taken in while it reads these.
        const SendsTogether together(m_dm.rsCA);
        if (headerRead)
            headerRead();
        distribsAsked = FOperVid != operkind::Reservation;
        if (distribsAsked)
            prefetchDistribs();
    }
    if (linesAwaited)
        linesAwaited();
    // Remembers what kind the source was. It has to be taken before the header's OperVid is
    // rewritten and IsCopy may be switched on below: a reservation opened as a ware operation
    // keeps Reservation here, and that is what later starts shipReservation.
    FSrcOperVid =
        FParamz.IsCopy || cdsOperFin.isEmpty() ? FOperVid : static_cast<int>(header("OperVid").toInt());

    if (FParamz.id_Oper == -1) {
        typeIndex = -1;
        offsetChecked = false;
        editHeader();
        cdsOperFin.fieldByName(QStringLiteral("VatIn"))->setValue(Value(Options().FVatIn));
        setIfDiffers(cdsOperFin, "Correct", Value(false));
        setIfDiffers(cdsOperFin, "id_UserCreator", m_dm.id_User);
        setIfDiffers(cdsOperFin, "CreatorFIO", Value(m_dm.FIO));
        setIfDiffers(cdsOperFin, "id_OperParent", FParamz.id_OperParent);
        setIfDiffers(cdsOperFin, "OperVid", Value(FOperVid));
        if (Options().ReadOneObj) {
            Value whName, whId, whBsnName, whBsn, mnName, mnId, mnBsnName, mnBsn;
            const bool wh = m_dm.SingleWH(whName, whId, whBsnName, whBsn);
            const bool mn = m_dm.SingleMN(mnName, mnId, mnBsnName, mnBsn);
            // The own object is filled in only when exactly one of the two kinds has a single
            // candidate. With one warehouse and one manufacture, or with neither, the choice stays
            // with the user.
            if (wh != mn) {
                setIfDiffers(cdsOperFin, "id_business", wh ? whBsn : mnBsn);
                setIfDiffers(cdsOperFin, "BusinessName", wh ? whBsnName : mnBsnName);
                setIfDiffers(cdsOperFin, wh ? "id_Warehouse" : "id_Manufact", wh ? whId : mnId);
                setIfDiffers(cdsOperFin, "SrcName", wh ? whName : mnName);
                FBsnCur = bsnCur(*m_dm.rsCA, header("id_business"));
            }
        }
        postHeader();
        ext.LoadExtDataVal(Value(), header("id_business"));
        reopenDistribs();
        distribEnabled = true;
    } else {
        operCur = header("Id_CurrencyOper");
        operCurName = header("CurrencyOperShortName").toString();
        sysCur = header("Id_CurrencySys");
        sysCurName = header("CurrencySysShortName").toString();
        // The header carries its business's currency (-1 for none, as the server's method answers).
        FBsnCur = header("id_business").isNull()      ? Value()
                  : header("Id_CurrencyBsn").isNull() ? Value(qint64(-1))
                                                      : header("Id_CurrencyBsn");
        // The tick has no header field of its own; a stored offset currency is what shows that the
        // operation was an offset.
        offsetChecked = !sysCur.isNull();
        typeIndex = header("OperTypeIn").toBool() ? 0 : 1;
        // SetKoeff ends in RefreshState, which returns at once here because the load is still
        // running.
        SetKoeff(static_cast<int>(header("Koeff").toInt()));
    }

    // A reservation opened in the ware editor becomes the shipment of its remainders.
    if (header("OperVid").toInt() != FOperVid) {
        editHeader();
        if (header("OperVid").toInt() == operkind::Reservation && FOperVid == operkind::Ware) {
            // The reservation's number is kept as the parent while id_Oper still holds it. Opening
            // reservation 57 gives id_OperParent 57, and the copy step below then sets id_Oper to
            // -1, so the save makes a new operation and not a changed reservation.
            setIfDiffers(cdsOperFin, "id_OperParent", Value(FParamz.id_Oper));
            FParamz.id_OperParent = Value(FParamz.id_Oper);
            FParamz.IsCopy = true;
        }
        setIfDiffers(cdsOperFin, "OperVid", Value(FOperVid));
        postHeader();
    }

    // The choice follows the rewritten OperVid. A reservation being shipped is therefore read
    // through cdsOperWare under the reservation's own id, and shipReservation then cuts its
    // amounts to the remainders.
    m_lines = header("OperVid").toInt() == operkind::Reservation ? &cdsOperWare201 : &cdsOperWare;
    reopenLines(FParamz.id_Oper);
    if (FSrcOperVid == operkind::Reservation && !header("id_OperParent").isNull() && m_lines == &cdsOperWare)
        shipReservation();
    if (FParamz.OneWare)
        makeOneWare();
    if (!extAsked && FOperVid != operkind::Reservation)
        ext.LoadExtDataVal(Value(FParamz.id_Oper), header("id_business"));
    // Opened only now, after the lines and extra values, to keep to the order in which the answers
    // arrive.
    if (distribsAsked) {
        cdsFormal.open();
        cdsFunc.open();
    }

    // From here on a copy or correction counts as new: IsModified is true for it, its costs are
    // worked out afresh and its change log is not merged. This must stay after reopenLines and the
    // extra values, which need the source's id.
    if (FParamz.Correct || FParamz.IsCopy) {
        FParamz.id_Oper = -1;
        if (ext.cdsExtData.active())
            CopyExtData(ext.cdsExtData);
        CopyWareLines(lines());
        editHeader();
        setIfDiffers(cdsOperFin, "OperVid", Value(FOperVid));
        StampWareCopy(cdsOperFin, FParamz, m_dm);
        postHeader();
    }

    // A reservation has a fixed type, index 1, which StoreControls writes as OperTypeIn false.
    if (isRezHeader()) {
        typeEnabled = false;
        typeIndex = 1;
        clearReservationSides();
    } else {
        typeEnabled = true;
    }
    // Remembers which currency the header's RateOper belongs to. incomingCost uses the rate only
    // while operCur is still that currency; a new operation has no such rate.
    m_rateCur = FParamz.id_Oper == -1 ? Value() : header("Id_CurrencyOper");
    // Must be switched off before the next call, since RefreshState returns at once while it is
    // set.
    m_inState = false;
    RefreshState();
    // An operation marked FromGen and without a representative has its sale prices replaced too. A
    // new one otherwise goes through the same pass with reprice false.
    const bool takePrices = FParamz.FromGen && header("id_Repr").isNull();
    if (FParamz.id_Oper == -1 || takePrices) {
        // An opened operation takes what this pass writes as read (the log is merged below): nothing to
        // log per line.
        const LogPaused quiet(lines(), FParamz.id_Oper != -1);
        RepriceLines(takePrices);
    } else if (priceMode().inner && !lines().isEmpty() && !Value::sameValue(operCur, FBsnCur)) {
        // A stored operation shows its lines as stored, each with the cost the server gave it; an inner move
        // is settled in the business's currency all the same.
        operCur = FBsnCur;
        operCurName.clear();
    }
    // What the load itself refreshed (cost prices, the cost currency) is no edit of the user's.
    if (FParamz.id_Oper != -1) {
        lines().mergeChangeLog();
        cdsOperFin.mergeChangeLog();
    }
    rememberStored();
    if (changed)
        changed();
}

// Takes a manufacture and another warehouse off the header, with the names shown for them. SrcName
// is shared by both kinds of own object, so it is blanked only if a manufacture was set; a
// warehouse keeps its name.
void OperWareModel::clearReservationSides() {
    editHeader();
    if (!header("id_Manufact").isNull()) {
        setIfDiffers(cdsOperFin, "id_Manufact", Value());
        setIfDiffers(cdsOperFin, "SrcName", Value());
    }
    if (!header("id_Warehouse_Ext").isNull()) {
        setIfDiffers(cdsOperFin, "id_Warehouse_Ext", Value());
        setIfDiffers(cdsOperFin, "ReprName", Value());
    }
    postHeader();
}

// Reads the reservation again in its own dataset and works out amount minus issued for each ware.
// A line with 10 reserved and 4 issued is left with 6; one issued in full gets a null amount and
// is removed at the end. Wares the reservation does not hold keep their amounts.
void OperWareModel::shipReservation() {
    ClientDataSet rez;
    rez.setProvider(m_dm.rsCA, names::provider::dsOperWare201);
    rez.setParam(OperTexts::ParOper, Value(FParamz.id_Oper));
    rez.setParam(WareTexts::ParMode, Value(0));
    rez.open();
    QHash<qint64, double> remaining;
    for (int r = 0; r < rez.visibleRowCount(); ++r) {
        const qint64 goods = rez.valueAt(r, rez.fieldIndex(QStringLiteral("id_Goods"))).toInt();
        const double delta = rez.valueAt(r, rez.fieldIndex(QStringLiteral("AmountOper"))).toDouble() -
                             rez.valueAt(r, rez.fieldIndex(QStringLiteral("AmountOperBaseMS_1"))).toDouble();
        // The first row of a ware decides its remainder; later rows of the same ware do not add to
        // it.
        if (!remaining.contains(goods))
            remaining.insert(goods, delta);
    }
    ClientDataSet& ds = cdsOperWare;
    // With the controls disabled the post and delete handlers skip the measure check, which is why
    // it is called once at the end.
    ControlsDisabler quiet(ds);
    for (ds.first(); !ds.eof(); ds.next()) {
        const qint64 goods = ds.fieldByName(QStringLiteral("id_Goods"))->value().toInt();
        if (!remaining.contains(goods))
            continue;
        ds.edit();
        const double delta = remaining.value(goods);
        ds.fieldByName(QStringLiteral("AmountOper"))->setValue(delta > StockEpsilon ? Value(delta) : Value());
        ds.post();
    }
    // The rows to go are collected as bookmarks first, because a deletion shifts the row numbers
    // of those behind it.
    QVector<Bookmark> empty;
    const int amount = ds.fieldIndex(QStringLiteral("AmountOper"));
    for (int r = ds.visibleRowCount() - 1; r >= 0; --r)
        if (ds.valueAt(r, amount).isNull())
            empty.append(ds.bookmarkAt(r));
    for (Bookmark b : empty) {
        ds.gotoBookmark(b);
        ds.deleteRecord();
    }
    CheckSameMeasure();
}

// Builds an incoming operation with a single line of one piece, named after the operation's
// comment and priced from the header. id_Goods is left null on purpose: together with
// m_pendingWare it is how StoreOper finds the line whose ware is still to be made.
void OperWareModel::makeOneWare() {
    editHeader();
    setIfDiffers(cdsOperFin, "id_Warehouse", Value(oneWare.Warehouse));
    setIfDiffers(cdsOperFin, "OperTypeIn", Value(true));
    postHeader();
    typeIndex = 0;
    // The guard is lowered for this one append and raised again on both ways out, so a failed
    // append does not leave it down.
    insertGuard = false;
    try {
        cdsOperWare.append();
    } catch (...) {
        insertGuard = true;
        throw;
    }
    insertGuard = true;
    // The ware itself is made with the save, in its transaction: loading writes nothing.
    cdsOperWare.fieldByName(QStringLiteral("WareName"))->setValue(header("OpComment"));
    cdsOperWare.fieldByName(QStringLiteral("MeasureName"))->setValue(Value(WareTexts::PieceName));
    cdsOperWare.fieldByName(QStringLiteral("RealKoef"))->setValue(Value(1.0));
    cdsOperWare.fieldByName(QStringLiteral("AmountOper"))->setValue(Value(1.0));
    cdsOperWare.fieldByName(QStringLiteral("PriceOper"))->setValue(header("PriceOper"));
    cdsOperWare.fieldByName(QStringLiteral("id_Measure"))->setValue(Value(oneWare.Measure));
    cdsOperWare.post();
    m_pendingWare = true;
}

// --- header --------------------------------------------------------------------------------------------

ModelCheck OperWareModel::needTypeAndOwn() const {
    // The type is asked for first: with both missing, the user is sent to the type and hears of
    // the own object on the next try.
    if (typeIndex < 0)
        return ModelCheck::fail(OperTexts::CapNoType, OperTexts::TxtNoType, QStringLiteral("cbOperTypeIn"));
    if (header("SrcName").toString().trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNoOwn, WareTexts::TxtNoOwn, QStringLiteral("SrcName"));
    return ModelCheck::ok();
}

// Changing to another business also drops the other side, the cost currency and all lines, since
// they belonged to the old one; a new object within the same business keeps them. Afterwards the
// extra values and distribution lists are read for the business, and the lines are costed at the
// new place.
void OperWareModel::setOwnObject(const TSelectedObj& sel) {
    editHeader();
    setIfDiffers(cdsOperFin, "id_Warehouse", Value());
    setIfDiffers(cdsOperFin, "id_Manufact", Value());
    // Null is tested on its own, because the comparison is made on integers. Going from business 3
    // to 5 clears the lines, from 3 to 3 does not, and a header without a business counts as
    // changed.
    if (!Value::sameValue(Value(sel.id_Bsn.toInt()), Value(header("id_business").toInt())) ||
        header("id_business").isNull()) {
        for (const char* f : {"id_Repr", "id_Warehouse_Ext", "id_Manufact_Ext", "ReprName", "ContrAgentName",
                              "Id_CurrencyInv"})
            setIfDiffers(cdsOperFin, f, Value());
        postHeader();
        reopenLines(-1);
        editHeader();
    }
    setIfDiffers(cdsOperFin, "id_business", Value(sel.id_Bsn.toInt()));
    setIfDiffers(cdsOperFin, "BusinessName", Value(sel.BsnName));
    FBsnCur = bsnCur(*m_dm.rsCA, header("id_business"));
    if (sel.ObjType == objkind::Warehouse) {
        setIfDiffers(cdsOperFin, "id_Warehouse", sel.ID);
    } else if (sel.ObjType == objkind::Manufacture) {
        setIfDiffers(cdsOperFin, "id_Manufact", sel.ID);
    } else {
        cdsOperFin.cancel();
        throw Error(OperTexts::TxtBadKind);
    }
    setIfDiffers(cdsOperFin, "SrcName", Value(sel.Name));
    // A manufacture as own object does not keep a warehouse chosen earlier as the other side; its
    // id and both names go together.
    if (!header("id_Manufact").isNull() && !header("id_Warehouse_Ext").isNull())
        for (const char* f : {"id_Warehouse_Ext", "ReprName", "ContrAgentName"})
            setIfDiffers(cdsOperFin, f, Value());
    postHeader();
    if (FOperVid != operkind::Reservation)
        ext.LoadExtDataVal(Value(), header("id_business"));
    reopenDistribs();
    distribEnabled = true;
    RefreshState();
    RepriceLines(false);
}

// Later tests override earlier ones, so the order is the precedence: with both id_Repr and
// id_Warehouse_Ext set, the warehouse is returned. id_Repr_Ex counts only without id_Repr, but
// then wins over the rest. If none is set, the kind stays None.
void OperWareModel::otherPreset(TSelectedObj& sel) const {
    sel.ID = Value();
    sel.ObjType = objkind::None;
    if (!header("id_Repr").isNull()) {
        sel.ID = header("id_Repr");
        sel.ObjType = objkind::Representative;
    }
    if (!header("id_Warehouse_Ext").isNull()) {
        sel.ID = header("id_Warehouse_Ext");
        sel.ObjType = objkind::Warehouse;
    }
    if (!header("id_Manufact_Ext").isNull()) {
        sel.ID = header("id_Manufact_Ext");
        sel.ObjType = objkind::Manufacture;
    }
    if (!header("id_Repr_Ex").isNull() && header("id_Repr").isNull()) {
        sel.ID = header("id_Repr_Ex");
        sel.ObjType = objkind::Representative;
    }
}

// The result depends on the own object, so it has to be chosen first: 152 for an own warehouse
// outside a reservation, 144 otherwise.
quint16 OperWareModel::otherMask() const {
    const bool ownWarehouse = !header("id_Warehouse").isNull();
    return ownWarehouse && !FParamz.IsRez ? 144 | 8 : 144;
}

// Returns whether the other side changed. When askReprice comes back true, no pricing pass has
// run: the caller asks the user and then calls RepriceLines with the answer. In the other cases
// the pass has been made here, even if the same object was chosen again.
bool OperWareModel::setOtherObject(const TSelectedObj& sel, bool& askReprice) {
    askReprice = false;
    TSelectedObj preset;
    otherPreset(preset);
    const bool isRepr = sel.ObjType == objkind::Representative || sel.ObjType == objkind::RepresentativeList;
    const bool wasRepr = preset.ObjType == objkind::Representative;
    // A filled id_Repr_Ex counts as a difference even for the same id, so that the choice is moved
    // into id_Repr and id_Repr_Ex is emptied.
    const bool differs = sel.ObjType != preset.ObjType || !Value::sameValue(sel.ID, preset.ID) ||
                         !header("id_Repr_Ex").isNull();
    if (!differs) {
        RepriceLines(false);
        return false;
    }
    editHeader();
    for (const char* f : {"id_Repr", "id_Warehouse_Ext", "id_Manufact_Ext", "id_Repr_Ex"})
        setIfDiffers(cdsOperFin, f, Value());
    if (sel.ObjType == objkind::Warehouse) {
        setIfDiffers(cdsOperFin, "id_Warehouse_Ext", sel.ID);
    } else if (sel.ObjType == objkind::Manufacture) {
        setIfDiffers(cdsOperFin, "id_Manufact_Ext", sel.ID);
    } else if (isRepr) {
        setIfDiffers(cdsOperFin, "id_Repr", sel.ID);
    } else {
        cdsOperFin.cancel();
        throw Error(OperTexts::TxtBadKind);
    }
    setIfDiffers(cdsOperFin, "ContrAgentName", sel.CAName);
    setIfDiffers(cdsOperFin, "ReprName", Value(sel.Name));
    postHeader();
    // The question is due only when an outgoing operation that has lines turns to a representative
    // from something else. Going from a warehouse to a representative asks; from one
    // representative to another does not.
    askReprice = outgoing() && isRepr && !wasRepr && !lines().isEmpty();
    if (!askReprice)
        RepriceLines(false);
    return true;
}

// Only the choice is kept here; StoreControls writes OperTypeIn later. The lines are not priced
// again by this call.
void OperWareModel::setType(int index) {
    typeIndex = index;
    RefreshState();
}

// The offset sums already in the lines are left alone. StoreOper clears them if the save finds no
// offset, so ticking the box off and on again loses nothing.
void OperWareModel::setOffset(bool checked) {
    offsetChecked = checked;
    RefreshState();
}

// The list index and the coefficient differ: index 0 is 0, 1 is 1 and 2 is -1. SetKoeff is the
// inverse, and koeffNames in StoreControls follows the same index order, so the three have to
// change together.
int OperWareModel::GetKoeff() const {
    return koeffIndex == 1 ? 1 : koeffIndex == 2 ? -1 : 0;
}

// Any coefficient other than 1 and -1 selects index 0.
void OperWareModel::SetKoeff(int koeff) {
    koeffIndex = koeff == -1 ? 2 : koeff == 1 ? 1 : 0;
    distribEnabled = true;
    RefreshState();
}

void OperWareModel::setFormal(const Value& id) {
    setHeader("id_FormalDistrib", id);
    postHeader();
}

void OperWareModel::setFunc(const Value& id) {
    setHeader("id_FuncDistrib", id);
    postHeader();
}

// Works out the panels from the header and the type alone, so it can be called as often as needed.
// It does nothing during a load or before the header is open.
void OperWareModel::RefreshState() {
    if (m_inState || !cdsOperFin.active())
        return;
    const bool noRepr = header("id_Repr").isNull() && header("id_Repr_Ex").isNull();
    // Two cases count as production: outgoing from an own manufacture to another warehouse, and
    // incoming from another manufacture. priceMode repeats this test; if the two drift apart, the
    // panels and the prices disagree about what an inner move is.
    const bool production =
        (outgoing() && !header("id_Manufact").isNull() && !header("id_Warehouse_Ext").isNull()) ||
        (typeIndex == 0 && !header("id_Manufact_Ext").isNull());
    if (noRepr && !production) {
        FInnerMove = true;
        currencyPanelEnabled = false;
        otherPanelEnabled = false;
    } else {
        FInnerMove = false;
        currencyPanelEnabled = true;
        // The panel needs a representative and is still off for an outgoing operation with
        // id_Repr, or for an own warehouse with id_Repr_Ex. An incoming operation with id_Repr
        // alone has it on.
        otherPanelEnabled = !(noRepr || (outgoing() && !header("id_Repr").isNull()) ||
                              (!header("id_Repr_Ex").isNull() && !header("id_Warehouse").isNull()));
    }
    if (changed)
        changed();
}

bool OperWareModel::ownUnlinked() const {
    return header("SrcID_Main").isNull();
}

bool OperWareModel::otherUnlinked() const {
    return header("ReprID_Main").isNull();
}

// --- prices --------------------------------------------------------------------------------------------

OperWareModel::PriceMode OperWareModel::priceMode() const {
    // Gathers what the pricing methods need to know of the header, once per pass, so that all
    // lines are judged alike. Nothing is changed here.
    PriceMode pm;
    const bool repr = !header("id_Repr").isNull() || !header("id_Repr_Ex").isNull();
    const bool production =
        (outgoing() && !header("id_Manufact").isNull() && !header("id_Warehouse_Ext").isNull()) ||
        (typeIndex == 0 && !header("id_Manufact_Ext").isNull());
    pm.inner = !repr && !production;
    pm.costed = outgoing() && !header("id_Warehouse").isNull() && repr;
    pm.place.warehouse = header("id_Warehouse");
    // The warehouse goes before the manufacture, so the place is one or the other and not both.
    pm.place.manufact = pm.place.warehouse.isNull() ? header("id_Manufact") : Value();
    // The figure the save stores: the average at the place on this operation's day, its own lines left out.
    pm.place.oper = Value(FParamz.id_Oper);
    // A cost from the server's figures needs an outgoing operation with a known place; incoming
    // lines get theirs from incomingCost.
    pm.costs = outgoing() && !(pm.place.warehouse.isNull() && pm.place.manufact.isNull());
    pm.incoming = typeIndex == 0;
    return pm;
}

// The cost of an incoming line in the business's currency. In that currency it is the price
// itself; otherwise price 10 at rate 4.5 gives 45. When the rate is missing, zero or that of
// another currency, the cost is null, meaning not known yet.
Value OperWareModel::incomingCost(const Value& price) const {
    if (price.isNull())
        return Value();
    // The save keeps a stored rate while the currency stays and takes the day's rate of a new one.
    if (!FBsnCur.isNull() && Value::sameValue(operCur, FBsnCur))
        return price;
    const Value rate = header("RateOper");
    if (operCur.isNull() || !Value::sameValue(m_rateCur, operCur) || rate.isNull() || rate.toDouble() == 0)
        return Value();
    return Value(price.toDouble() * rate.toDouble());
}

// Keeps PriceInv in step while a line is edited; it is called when the amount, price, offset sum
// or coefficient changes. PriceInv has no such handler, so writing it here does not call this
// method again. Outside an edit nothing is written.
void OperWareModel::followLine() {
    ClientDataSet& ds = lines();
    if (m_inState || FParamz.ReadOnly ||
        (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert))
        return;
    if (typeIndex == 0) {
        setIfDiffers(ds, "PriceInv", incomingCost(ds.fieldByName(QStringLiteral("PriceOper"))->value()));
        return;
    }
    const PriceMode pm = priceMode();
    const Value goods = ds.fieldByName(QStringLiteral("id_Goods"))->value();
    if (!pm.costs || goods.isNull())
        return;
    // Two kinds of missing cost are kept apart: a ware without an entry in the figures leaves
    // PriceInv as it is, while an entry with a null base clears it.
    Value base;
    if (!figuresFor(pm, false, {goods.toInt()}, false).find(goods.toInt(), base))
        return;
    setIfDiffers(ds, "PriceInv",
                 base.isNull()
                     ? Value()
                     : Value(base.toDouble() * koefOf(ds.fieldByName(QStringLiteral("RealKoef"))->value())));
}

// Asks for the figures of all lines in one request. Call it before a loop that edits lines one by
// one, since each edit can run followLine, which would otherwise have to ask per ware.
void OperWareModel::prefetchFigures() {
    const PriceMode pm = priceMode();
    const ClientDataSet& ds = lines();
    if (!pm.costs || ds.isEmpty())
        return;
    QVector<qint64> goods;
    const int goodsField = ds.fieldIndex(QStringLiteral("id_Goods"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (const Value g = ds.valueAt(r, goodsField); !g.isNull())
            goods << g.toInt();
    figuresFor(pm, false, goods, false);
}

// The currency is kept in the model until StoreControls writes it. The pass below can put the
// business's currency back if the operation is an inner move.
void OperWareModel::setOperCurrency(const Value& id, const QString& shortName) {
    operCur = id;
    operCurName = shortName;
    RefreshState();
    // The save takes the new currency's rate and costs every line again.
    RepriceLines(false);
}

// Returns the shared cache, not a copy, so a later call may change what the reference shows. A
// whole pass asks with fresh true to load the figures again, single lines use false, and a mode
// that needs no figures gets the cache untouched.
const WareDefPrices& OperWareModel::figuresFor(const PriceMode& pm, bool reprice,
                                               const QVector<qint64>& goods, bool fresh) {
    if (!pm.asks(reprice))
        return m_figures;
    if (fresh)
        m_figures.load(*m_dm.rsCA, goods, pm.place);
    else
        m_figures.complete(*m_dm.rsCA, goods, pm.place);
    return m_figures;
}

void OperWareModel::LinePrice(bool reprice) {
    linePrice(priceMode(), reprice);
}

// Works out one line's new prices without writing them to the line. Nullopt means leave the line
// alone: it has no ware or the figures do not know it. An unset price means keep the present one,
// while a price set to null clears it. The method is not free of side effects: it can change
// operCur and the panel flags.
std::optional<OperWareModel::LinePrices> OperWareModel::pricesOf(const PriceMode& pm, bool reprice,
                                                                 const Value& goods, const Value& realKoef,
                                                                 const Value& linePrice,
                                                                 const WareDefPrices& prices) {
    if (goods.isNull())
        return std::nullopt;
    double price = 0;
    Value cost;
    // The server's figure is for one base unit. With a base of 12 and a coefficient of 0.5 the
    // line's unit price is 6.
    if (pm.asks(reprice)) {
        Value base;
        if (!prices.find(goods.toInt(), base))
            return std::nullopt;
        // A line without a coefficient holds one base unit.
        const double unit = base.toDouble() * koefOf(realKoef);
        // The default price is a warehouse's; a manufacture gives its lines a cost only.
        if (!pm.place.warehouse.isNull())
            price = unit;
        if (pm.costs && !base.isNull())
            cost = Value(unit);
    }
    LinePrices out;
    // The default price is in the business's currency. If the operation uses another, the price is
    // set to null, not converted, and CheckData then asks for one. An operation without a currency
    // first takes the business's.
    if (reprice) {
        if (operCur.isNull()) {
            operCur = FBsnCur;
            operCurName.clear();
        }
        out.price = Value::sameValue(operCur, FBsnCur) ? Value(price) : Value();
    }
    // An inner move takes the default price even if reprice is false, and is brought back to the
    // business's currency. Without a warehouse that price is 0.
    if (pm.inner) {
        FInnerMove = true;
        currencyPanelEnabled = false;
        otherPanelEnabled = false;
        if (!Value::sameValue(operCur, FBsnCur)) {
            operCur = FBsnCur;
            operCurName.clear();
        }
        out.price = Value(price);
    }
    // An incoming line is costed from the price it is about to get; if that stays, from the one it
    // has.
    out.cost = pm.incoming ? incomingCost(out.price ? *out.price : linePrice) : cost;
    return out;
}

// The header names a cost currency only for goods sent from a warehouse to a representative;
// otherwise it is cleared. It is posted only on a difference, so an unchanged header is not marked
// as edited.
void OperWareModel::takeCostCurrency(const PriceMode& pm) {
    const Value costCur = pm.costed ? FBsnCur : Value();
    if (!Value::sameValue(header("Id_CurrencyInv"), costCur)) {
        setHeader("Id_CurrencyInv", costCur);
        postHeader();
    }
}

// Prices the current line. The cached figures are used where they suffice, unlike in RepriceLines,
// which loads them again.
void OperWareModel::linePrice(const PriceMode& pm, bool reprice) {
    ClientDataSet& ds = lines();
    if (ds.isEmpty())
        return;
    const Value goods = ds.fieldByName(QStringLiteral("id_Goods"))->value();
    const std::optional<LinePrices> lp = pricesOf(
        pm, reprice, goods, ds.fieldByName(QStringLiteral("RealKoef"))->value(),
        ds.fieldByName(QStringLiteral("PriceOper"))->value(),
        figuresFor(pm, reprice, goods.isNull() ? QVector<qint64>() : QVector<qint64>{goods.toInt()}, false));
    if (!lp)
        return;
    // A line whose prices stay is not edited.
    const bool changes =
        (lp->price && !Value::sameValue(ds.fieldByName(QStringLiteral("PriceOper"))->value(), *lp->price)) ||
        !Value::sameValue(ds.fieldByName(QStringLiteral("PriceInv"))->value(), lp->cost);
    if (changes) {
        // If the line was already being edited, the edit stays open for whoever began it; only an
        // edit started here is posted here.
        const bool started = ds.state() == DataSetState::Browse;
        if (started)
            ds.edit();
        if (lp->price)
            setIfDiffers(ds, "PriceOper", *lp->price);
        setIfDiffers(ds, "PriceInv", lp->cost);
        if (started)
            ds.post();
    }
    takeCostCurrency(pm);
}

// With reprice true the sale prices are replaced by the defaults; with false the costs are
// refreshed, and prices change only on an inner move. A reservation is skipped unless its prices
// are asked for, and a read-only operation is not touched.
void OperWareModel::RepriceLines(bool reprice) {
    if (FParamz.ReadOnly || (!reprice && isRezHeader()))
        return;
    ClientDataSet& ds = lines();
    if (ds.isEmpty())
        return;
    // An edit under way has to be finished first, because the pass below reads and writes the rows
    // in place.
    ds.checkBrowseMode();
    const PriceMode pm = priceMode();
    const int goodsField = ds.fieldIndex(QStringLiteral("id_Goods"));
    const int koefField = ds.fieldIndex(QStringLiteral("RealKoef"));
    const int priceField = ds.fieldIndex(QStringLiteral("PriceOper"));
    const int costField = ds.fieldIndex(QStringLiteral("PriceInv"));
    bool priced = false;
    {
        ControlsDisabler quiet(ds);
        // The server's figures of every line's ware in one request, where the pass uses them.
        QVector<qint64> goods;
        if (pm.asks(reprice))
            for (int r = 0; r < ds.visibleRowCount(); ++r)
                if (const Value g = ds.valueAt(r, goodsField); !g.isNull())
                    goods << g.toInt();
        const WareDefPrices& prices = figuresFor(pm, reprice, goods, true);
        // One pass over the stored rows: a line whose prices stay is not touched, the others are written
        // in place (a thousand lines through the edit cycle cost more than the whole read).
        for (int r = 0; r < ds.visibleRowCount(); ++r) {
            const std::optional<LinePrices> lp =
                pricesOf(pm, reprice, ds.valueAt(r, goodsField), ds.valueAt(r, koefField),
                         ds.valueAt(r, priceField), prices);
            if (!lp)
                continue;
            priced = true;
            const bool stays = (!lp->price || Value::sameValue(ds.valueAt(r, priceField), *lp->price)) &&
                               Value::sameValue(ds.valueAt(r, costField), lp->cost);
            if (stays)
                continue;
            if (lp->price)
                ds.setValuesAt(r, {priceField, costField}, {*lp->price, lp->cost});
            else
                ds.setValuesAt(r, {costField}, {lp->cost});
        }
    }
    // If no line could be priced, the cost currency in the header stays as it was.
    if (priced)
        takeCostCurrency(pm);
    CheckSameMeasure();
    if (changed)
        changed();
}

// Compares each line with the first and stops at the first difference. An empty or closed dataset
// counts as having one measure.
void OperWareModel::CheckSameMeasure() {
    const ClientDataSet& ds = lines();
    FSameMeasure = true;
    if (!ds.active() || ds.isEmpty())
        return;
    const int f = ds.fieldIndex(QStringLiteral("id_Measure"));
    const qint64 first = ds.valueAt(0, f).toInt();
    for (int r = 1; r < ds.visibleRowCount(); ++r)
        if (ds.valueAt(r, f).toInt() != first) {
            FSameMeasure = false;
            return;
        }
}

// --- check and store -----------------------------------------------------------------------------------

ModelCheck OperWareModel::CheckData(const std::function<bool(const QString&)>& ask) {
    // The controls are stored first, because the tests below read the header and the choices may
    // not be there yet. The first failing test ends the check, so the order decides which message
    // the user sees; the last argument names the control to go to.
    FHighlight = true;
    StoreControls();
    const QString cap = OperTexts::CapNotAll;
    if (typeIndex < 0)
        return ModelCheck::fail(cap, OperTexts::TxtNoType, QStringLiteral("cbOperTypeIn"));
    if (header("SrcName").toString().trimmed().isEmpty())
        return ModelCheck::fail(cap, WareTexts::TxtNoOwn, QStringLiteral("SrcName"));
    if (header("ReprName").toString().trimmed().isEmpty())
        return ModelCheck::fail(cap, WareTexts::TxtNoOther, QStringLiteral("ReprName"));
    if (header("ContrAgentName").isNull() && (!header("id_Repr").isNull() || !header("id_Repr_Ex").isNull()))
        return ModelCheck::fail(cap, OperTexts::TxtReprCA, QStringLiteral("ReprName"));
    if (lines().isEmpty())
        return ModelCheck::fail(cap, OperTexts::TxtNoWares, QStringLiteral("grid"));
    // A currency is required only if there is something to pay: an operation whose lines sum to 0
    // passes without one.
    const Value ss = GetPaySumm();
    if (!ss.isNull() && std::abs(ss.toDouble()) > StockEpsilon && operCur.isNull())
        return ModelCheck::fail(cap, OperTexts::TxtNoOperCur, QStringLiteral("operCur"));
    // With the coefficient at 0 neither the warehouse test nor the questions about distributions
    // apply.
    if (GetKoeff() != 0) {
        if (!header("id_Warehouse").isNull() && !header("id_Warehouse_Ext").isNull())
            return ModelCheck::fail(OperTexts::CapError, WareTexts::TxtWHToWH, QStringLiteral("cbKoef"));
        // Yes: the user goes to choose it; the check ends without another message.
        if (!cdsFormal.isEmpty() && header("id_FormalDistrib").isNull() && ask(WareTexts::TxtAskFormal))
            return ModelCheck::fail(QString(), QString(), QStringLiteral("lcFormalDistrib"));
        if (!cdsFunc.isEmpty() && header("id_FuncDistrib").isNull() && ask(WareTexts::TxtAskFunc))
            return ModelCheck::fail(QString(), QString(), QStringLiteral("lcFuncDistrib"));
    }
    ClientDataSet& ds = lines();
    const int price = ds.fieldIndex(QStringLiteral("PriceOper"));
    const int measure = ds.fieldIndex(QStringLiteral("id_Measure"));
    const int sys = ds.fieldIndex(QStringLiteral("SummSys"));
    const bool offset = offsetting();
    // The first line that fails ends the check. A price of 0 passes, since only null is refused;
    // the offset sum is demanded only for an offset.
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        if (ds.valueAt(r, price).isNull())
            return ModelCheck::fail(cap, WareTexts::TxtNoPrice, QStringLiteral("PriceOper"));
        if (ds.valueAt(r, measure).isNull())
            return ModelCheck::fail(cap, WareTexts::TxtNoMeasure, QStringLiteral("MeasureName"));
        if (offset && ds.valueAt(r, sys).isNull())
            return ModelCheck::fail(cap, WareTexts::TxtNoSummSys, QStringLiteral("SummSys"));
    }
    if (offset && sysCur.isNull())
        return ModelCheck::fail(cap, WareTexts::TxtNoSysCur, QStringLiteral("sysCur"));
    return ModelCheck::ok();
}

// Brings the model's choices into the header. It can be called repeatedly: when the header already
// agrees, nothing is edited and no change is logged, which IsModified, markLoaded and untouched
// rely on. A line being edited is posted first, so that totals and comparisons include it.
void OperWareModel::StoreControls() {
    ClientDataSet& ds = lines();
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        ds.post();
    // What the controls show, in header fields; worked out before the header is edited (none of them reads a
    // field another one writes).
    std::vector<std::pair<const char*, Value>> shown;
    shown.reserve(12);
    const auto show = [&shown](const char* n, const Value& v) { shown.emplace_back(n, v); };
    show("Id_CurrencyOper", operCur);
    show("CurrencyOperShortName", operCur.isNull() ? Value() : Value(operCurName));
    if (offsetting()) {
        show("Id_CurrencySys", sysCur);
        show("CurrencySysShortName", sysCur.isNull() ? Value() : Value(sysCurName));
        show("RateSys", Value());
    } else {
        for (const char* f : {"Id_CurrencySys", "CurrencySysShortName", "SummSys", "RateSys"})
            show(f, Value());
    }
    show("Koeff", Value(GetKoeff()));
    const QString koeffNames[] = {OperTexts::KoefSettle, OperTexts::KoefProfit, OperTexts::KoefCost};
    show("KoeffName", Value(koeffNames[koeffIndex]));
    // With no type chosen the field is set to false only if the header has none yet; a stored type
    // is not overwritten by a missing choice.
    if (typeIndex >= 0 || header("OperTypeIn").isNull())
        show("OperTypeIn", Value(typeIndex == 0));
    // The name follows the id: without an id, or with the list closed, it becomes null.
    auto distribName = [](const ClientDataSet& list, const char* key, const Value& id) {
        return id.isNull() || !list.active() ? Value() : list.lookup(name(key), id, QStringLiteral("Name"));
    };
    show("FormalDistribName", distribName(cdsFormal, "id_FormalDistrib", header("id_FormalDistrib")));
    show("FuncDistribName", distribName(cdsFunc, "id_FuncDistrib", header("id_FuncDistrib")));
    // A stored header that holds all of it already is left as it is: the edit cycle copies the whole row.
    if (cdsOperFin.active() && cdsOperFin.state() == DataSetState::Browse && !cdsOperFin.isEmpty() &&
        std::all_of(shown.begin(), shown.end(), [this](const std::pair<const char*, Value>& s) {
            const Field* field = cdsOperFin.findField(QString::fromLatin1(s.first));
            return !field || Value::sameValue(field->value(), s.second);
        }))
        return;
    editHeader();
    bool any = false;
    // The call stands before the || so that it runs for each pair. The other way round, the first
    // written field would stop the rest from being written.
    for (const auto& [n, v] : shown)
        any = setIfDiffers(cdsOperFin, n, v) || any;
    // A row being inserted is posted even if no value differed, because cancelling would drop the
    // new header.
    if (any || cdsOperFin.state() == DataSetState::Insert)
        cdsOperFin.post();
    else
        cdsOperFin.cancel();
}

QStringList OperWareModel::changeList() {
    // What loading wrote into the lines (today's cost) is no change of the user's.
    return WareChangeList(cdsOperFin, lines().changeCount() > 0 && m_loadedLines.changed(lines()), false);
}

// The controls are stored before the snapshots, so that values StoreControls fills in are part of
// the starting point and do not show up later as changes.
void OperWareModel::markLoaded() {
    StoreControls();
    m_loadedHeader.take(cdsOperFin);
    m_loadedLines.take(lines());
    m_loadedExt.take(ext.cdsExtData);
}

// Compares contents with the snapshots of markLoaded, so an edit that was put back counts as
// untouched. IsModified goes by the change logs and answers a different question.
bool OperWareModel::untouched() {
    StoreControls();
    return !m_loadedHeader.changed(cdsOperFin) && !m_loadedLines.changed(lines()) &&
           !m_loadedExt.changed(ext.cdsExtData);
}

// An operation without an id counts as modified even if nothing was entered, so StoreOper does not
// skip its first save.
bool OperWareModel::IsModified() const {
    return FParamz.id_Oper == -1 || cdsOperFin.changeCount() > 0 || lines().changeCount() > 0 ||
           (ext.cdsExtData.active() && ext.cdsExtData.changeCount() > 0);
}

void OperWareModel::clearOffsetSums() {
    ClientDataSet& ds = lines();
    if (ds.isEmpty())
        return;
    // Mostly there is none to clear: then the lines are not walked, nor the views told of a new reading.
    if (ds.aggregate(QStringLiteral("COUNT(SummSys)")).toInt() == 0)
        return;
    const int sys = ds.fieldIndex(QStringLiteral("SummSys"));
    // The walk moves the current row, so the user's place is remembered and restored at the end.
    const Bookmark mark = ds.bookmark();
    // Clearing SummSys runs followLine for the line; with the figures fetched beforehand this does
    // not turn into a request per line.
    prefetchFigures();
    ControlsDisabler quiet(ds);
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        if (ds.valueAt(r, sys).isNull())
            continue;
        ds.setCurrentRow(r);
        ds.edit();
        ds.field(sys)->setValue(Value());
        ds.post();
    }
    if (ds.bookmarkValid(mark))
        ds.gotoBookmark(mark);
}

// Returns false if there was nothing to save. The offset sums are cleared before that question is
// asked, because clearing them is itself a change to store. On success the id, the change logs,
// the remembered stock and the snapshots are renewed; on failure the exception goes on to the
// caller.
bool OperWareModel::StoreOper() {
    // The controls' choices reach the header whatever path led here (only what differs is written).
    StoreControls();
    if (!offsetting())
        clearOffsetSums();
    if (!IsModified())
        return false;
    ClientDataSet& ds = lines();
    qint64 id = FParamz.id_Oper;
    OperExtDataModel* extra = ext.cdsExtData.active() && FOperVid != operkind::Reservation ? &ext : nullptr;
    // A read-only operation saves its header without sending the lines.
    ClientDataSet* sent = FParamz.ReadOnly ? nullptr : &ds;
    // "Отоварить": the ware is born with the operation, in its save's transaction, or not at all.
    const int goods = ds.fieldIndex(QStringLiteral("id_Goods"));
    // Held as a bookmark, since makeWare runs later, inside the save, when another row may be
    // current.
    std::optional<Bookmark> line;
    if (m_pendingWare)
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            if (ds.valueAt(r, goods).isNull())
                line = ds.bookmarkAt(r);
    const auto makeWare = [&] {
        QVector<Value> args{Value(0),
                            Value(oneWare.WareCategory),
                            header("OpComment"),
                            Value(QString()),
                            Value(QString()),
                            Value(0),
                            Value(oneWare.Measure),
                            Value(),
                            Value(),
                            Value(),
                            Value(),
                            Value(),
                            Value()};
        const Value ware = m_dm.rsCA->call(names::method::WareAdd, args);
        // Throwing here makes the save fail as a whole, so no operation is stored with a line that
        // lacks its ware.
        if (ware.isNull() || ware.toInt() <= 0)
            throw Error(OperTexts::TxtBadKind);
        ds.gotoBookmark(*line);
        ds.edit();
        ds.field(goods)->setValue(Value(ware.toInt()));
        ds.post();
    };
    try {
        SaveOperRecord(*m_dm.rsCA, id, cdsOperFin, sent, extra, nullptr, true,
                       line ? std::function<void()>(makeWare) : std::function<void()>());
    } catch (...) {
        // The ware went with the failed transaction, so its id must leave the line too. With
        // id_Goods null again and m_pendingWare still set, the next try finds the line and makes
        // the ware anew.
        if (line && ds.bookmarkValid(*line)) {
            ds.gotoBookmark(*line);
            ds.edit();
            ds.field(goods)->setValue(Value());
            ds.post();
        }
        throw;
    }
    m_pendingWare = false;
    // A new operation's rate, or a new currency's, is the one the server took: not known here.
    if (FParamz.id_Oper == -1 || !Value::sameValue(m_rateCur, operCur))
        m_rateCur = Value();
    // The id must be set before rememberStored below, which remembers nothing for an operation
    // with id -1.
    FParamz.id_Oper = static_cast<int>(id);
    cdsOperFin.mergeChangeLog();
    if (extra)
        ext.cdsExtData.mergeChangeLog();
    rememberStored();
    // What is stored is what a later close compares with.
    markLoaded();
    return true;
}

// --- stock ---------------------------------------------------------------------------------------------

Value OperWareModel::stockSource() const {
    // With a visa or a check date there is no source, and the stock check passes. Otherwise goods
    // leave the other warehouse on an incoming operation and the own one on an outgoing operation.
    if (header("HasViza").toBool() || !header("CheckDate").isNull())
        return Value();
    return typeIndex == 0 ? header("id_Warehouse_Ext") : header("id_Warehouse");
}

// Remembers, in base units per ware, what the stored operation takes from its warehouse. A line of
// 2 at coefficient 12 and another of 5 at coefficient 1 make 29. It describes the stored state, so
// it has to run after a load or save and not after an edit.
void OperWareModel::rememberStored() {
    m_storedTake.clear();
    m_storedSource = Value();
    if (FParamz.id_Oper == -1 || isRezHeader() || !lines().active())
        return;
    m_storedSource = stockSource();
    if (m_storedSource.isNull())
        return;
    const ClientDataSet& ds = lines();
    const int goods = ds.fieldIndex(QStringLiteral("id_Goods"));
    const int amount = ds.fieldIndex(QStringLiteral("AmountOper"));
    const int koef = ds.fieldIndex(QStringLiteral("RealKoef"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        m_storedTake[ds.valueAt(r, goods).toInt()] +=
            ds.valueAt(r, amount).toDouble() * koefOf(ds.valueAt(r, koef));
}

// Checks the current line's ware over all lines that hold it, then turns both figures into this
// line's measure. With server stock 24, 12 already taken by this operation and coefficient 12,
// available is 3; lines of 36 base units require 3, which is enough. If there is nothing to
// compare with, it returns true and available keeps the caller's value.
bool OperWareModel::CheckWareStock(double& available, double& required) {
    if (isRezHeader())
        return true;
    ClientDataSet& ds = lines();
    const Value source = stockSource();
    const qint64 goods = ds.fieldByName(QStringLiteral("id_Goods"))->value().toInt();
    const double koef = koefOf(ds.fieldByName(QStringLiteral("RealKoef"))->value());
    const int fGoods = ds.fieldIndex(QStringLiteral("id_Goods"));
    const int fAmount = ds.fieldIndex(QStringLiteral("AmountOper"));
    const int fKoef = ds.fieldIndex(QStringLiteral("RealKoef"));
    required = 0;
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (ds.valueAt(r, fGoods).toInt() == goods)
            required += ds.valueAt(r, fAmount).toDouble() * koefOf(ds.valueAt(r, fKoef));
    if (source.isNull())
        return true;
    Value price, extra;
    double stock = 0;
    // An answer of -1 gives no stock to judge by, so the line passes.
    if (m_dm.GetDefPrice(goods, source, price, extra, stock) == -1)
        return true;
    // While this operation is stored and not visaed, the server's stock already lacks what it takes.
    if (Value::sameValue(source, m_storedSource))
        stock += m_storedTake.value(goods);
    available = stock / koef;
    required /= koef;
    return available - required >= -StockEpsilon;
}

// Stops at the first line that lacks stock and leaves it current, so that the user sees it and
// stockMessage can read it. Only when all lines pass does the earlier row become current again. No
// lines means nothing is lacking.
bool OperWareModel::CheckAmount(double* available, double* required) {
    ClientDataSet& ds = lines();
    if (ds.isEmpty())
        return true;
    const Bookmark mark = ds.bookmark();
    bool ok = true;
    {
        ControlsDisabler quiet(ds);
        for (ds.first(); !ds.eof(); ds.next()) {
            double a = available ? *available : 0;
            double r = 0;
            if (!CheckWareStock(a, r)) {
                if (available)
                    *available = a;
                if (required)
                    *required = r;
                ok = false;
                break;
            }
        }
        if (ok && ds.bookmarkValid(mark))
            ds.gotoBookmark(mark);
    }
    return ok;
}

// Takes the ware and measure from the current line, so call it after a failed check and before the
// row moves. Both figures must be in that line's measure, as CheckWareStock gives them.
QString OperWareModel::stockMessage(double available, double required) const {
    return stockText(lines().fieldByName(QStringLiteral("WareName"))->value().toString(), available, required,
                     lines().fieldByName(QStringLiteral("MeasureName"))->value().toString());
}

QString OperWareModel::stockText(const QString& ware, double available, double required,
                                 const QString& measure) {
    const QString fmt(DisplayFormat::QuantityShape);
    return WareTexts::TxtStock1 + QLatin1Char('"') + ware + QLatin1Char('"') + QLatin1Char(' ') +
           DisplayFormat::formatFloat(available, fmt) + QLatin1Char(' ') + measure + QStringLiteral("\r\n") +
           WareTexts::TxtStock2 + DisplayFormat::formatFloat(required, fmt) + QLatin1Char(' ') + measure;
}

// Adds up the calculated sums, so a line without an amount contributes its price. With the lines
// closed the result is null.
Value OperWareModel::GetPaySumm() const {
    return lines().active() ? lines().aggregate(QStringLiteral("SUM(SummOper2)")) : Value();
}

// The -1 says that no offset is chosen and is not a sum; callers have to tell it apart before
// showing or adding it.
Value OperWareModel::GetPaySummSys() const {
    if (!offsetChecked)
        return Value(-1);
    return lines().aggregate(QStringLiteral("SUM(SummSys)"));
}
