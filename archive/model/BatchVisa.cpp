/*
 * Visas a list of operations through as few server calls as the answers allow. run sends all
 * remaining operations at once, reads one code per operation up to the first that stops it,
 * settles that one through its editor or as a refusal, and calls again with the rest. The running
 * flag, possibly shared with the host, is looked at only between calls. Each operation not visaed
 * is recorded with a reason, including those the batch never came to.
 */
#include "archive/model/BatchVisa.h"

#include "archive/model/ArcActionTexts.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "common/VisaVerdict.h"
#include "core/model/DataModule.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/model/OperWareModel.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QCoreApplication>
#include <tuple>

using namespace ravel;
namespace T = ArcActionTexts;

// A flag passed in must outlive this object, which keeps only the pointer.
BatchVisa::BatchVisa(DataModule& dm, bool* running) : m_dm(dm), m_running(running ? running : &m_own) {}

QString BatchVisa::titleOf(const Value& number, qint64 id, const Value& date) {
    const QString shown =
        number.isNull() || number.toString().isEmpty() ? QString::number(id) : number.toString();
    return OperTexts::TxtOperTitle.arg(
        shown, DisplayFormat::formatDateTime(date.toDateTime(), QStringLiteral("dd.mm.yyyy")));
}

// Costs a request to the server, so it is used only when a message needs a title the caller did
// not give. If nothing is found, the bare id serves as the name.
QString BatchVisa::titleOf(qint64 id) const {
    // Named as the archive and the operation's window show it.
    ClientDataSet header;
    header.setProvider(m_dm.rsCA, names::provider::dsOperProp_v2);
    header.setParam(OperTexts::ParOper, Value(id));
    header.setParam(OperTexts::ParMirr, Value(false));
    header.open();
    if (header.isEmpty())
        return QString::number(id);
    return titleOf(header.fieldByName(QStringLiteral("OperNum"))->value(), id,
                   header.fieldByName(QStringLiteral("DateCreate"))->value());
}

// Starts with a line break because it is appended to the closing message.
QString BatchVisa::notVisaedText(const VisaRun& run) {
    if (run.notVisaed.isEmpty())
        return QString();
    return QStringLiteral("\r\n") + T::TxtNotVisaed + QStringLiteral("\r\n") +
           run.notVisaed.join(QStringLiteral("\r\n"));
}

VisaRun BatchVisa::run(QVector<VisaOper> list, const EditorVisa& inEditor, const GoOn& goOn) {
    bool& running = *m_running;
    running = true;
    // Clears the flag on every way out of run, exceptions included, so the host is not left with a
    // batch that seems to run.
    struct BatchEnd {
        bool& running;
        ~BatchEnd() { running = false; }
    } end{running};
    VisaRun run;
    run.total = static_cast<int>(list.size());
    // Stores the title in the list's own entry, so that the reason and the question about one
    // operation need a single read.
    const auto named = [this](VisaOper& o) -> const VisaOper& {
        if (o.title.isEmpty())
            o.title = titleOf(o.id);
        return o;
    };
    const auto notVisaed = [&](VisaOper& o, const QString& reason) {
        run.notVisaed.append(named(o).title + QStringLiteral(": ") + reason);
    };
    // At a refusal the user chooses whether the rest goes on; the last operation has no rest to ask about.
    const auto goesOn = [&](qsizetype at, VisaOper& o, const QString& reason) {
        // Without goOn the answer is false, so the batch ends at the first refusal that would have
        // asked.
        return at + 1 < list.size() && goOn && goOn(named(o), reason);
    };
    // The first operation not yet settled; everything before it has had its code read.
    qsizetype from = 0;
    while (from < list.size() && running) {
        if (progress)
            progress(static_cast<int>(from), static_cast<int>(list.size()), T::TxtVisaing);
        QList<qint64> ids;
        ids.reserve(list.size() - from);
        for (qsizetype i = from; i < list.size(); ++i)
            ids.append(list[i].id);
        // Built anew for each call. The last four places start Null for the server to fill, and
        // refusalMessage reads the stock refusal from them.
        QVector<Value> args{
            Value(IdPack::pack(ids)), m_dm.id_User, Value(true), Value(), Value(), Value(), Value()};
        const Value answer = m_dm.rsCA->call(QString(names::method::OP_OperSetCheckDateList), args);
        QByteArray codes = answer.kind() == Value::Kind::Bytes ? answer.asBytes() : QByteArray();
        // An answer of another length is a refusal of the whole call: the first operation is refused.
        if (codes.size() != ids.size())
            codes = QByteArray(1, visaverdict::Refused);
        // Codes after the stopping one are not read; their operations are sent again. In a list of
        // 5, a stop at index 2 of the first call makes from 3, and the next call carries the last
        // 2.
        qsizetype stop = -1;
        for (qsizetype i = 0; i < codes.size() && stop < 0; ++i) {
            run.last = ids[i];
            if (codes[i] == visaverdict::Visaed)
                run.done.append(ids[i]);
            else if (codes[i] == visaverdict::NoEditor)
                notVisaed(list[from + i], T::TxtNoEditorKind);
            else if (visaverdict::stops(codes[i]))
                stop = i;
        }
        if (stop < 0) {
            from = list.size();
            break;
        }
        const qsizetype at = from + stop;
        VisaOper& o = list[at];
        // Moved on before the editor or the question, so the operation is neither sent again nor
        // listed a second time as not reached.
        from = at + 1;
        if (codes[stop] == visaverdict::NeedsEditor) {
            // The editor's automatic visa: visaed only when the editor stored the visa; its refusal is
            // named as the server's are. A refusing editor stays open for the user.
            const AutoVisaOutcome outcome = inEditor(o);
            // Messages the editor posted (the host's stop among them) are spent before the batch goes on.
            QCoreApplication::sendPostedEvents();
            // A stop among those messages has cleared the flag, which would end the loop at its
            // next check.
            running = true;
            if (outcome.visaed) {
                run.done.append(o.id);
                continue;
            }
            const QString reason = outcome.text.isEmpty() ? T::TxtRefusedInEditor : outcome.text;
            notVisaed(o, reason);
            // Ending here leaves refused, caption and text unset; only a refusal by the server
            // fills them.
            if (!goesOn(at, o, reason))
                break;
            continue;
        }
        const QPair<QString, QString> message = refusalMessage(codes[stop], args, o.kind);
        notVisaed(o, message.second);
        if (goesOn(at, o, message.second))
            continue;
        run.refused = o;
        run.editorStays = codes[stop] != visaverdict::CannotVisa && codes[stop] != visaverdict::Refused;
        std::tie(run.caption, run.text) = message;
        break;
    }
    // Covers both a stop by the flag and a refusal not gone on from; after a full pass from equals
    // the size and nothing is added.
    for (qsizetype i = from; i < list.size(); ++i)
        notVisaed(list[i], T::TxtNotReached);
    return run;
}

QPair<QString, QString> BatchVisa::refusalMessage(char code, const QVector<Value>& args, int kind) {
    switch (code) {
    case visaverdict::CannotVisa:
        return {OperTexts::CapVisaImpossible,
                kind == operkind::WareOpening ? OperTexts::TxtVisaOnlyInEditor : OperTexts::TxtNoVisaRight};
    case visaverdict::ReprNoCounterparty:
        return {OperTexts::CapVisaImpossible, WareTexts::TxtReprNoCA};
    case visaverdict::Incomplete:
        return {OperTexts::CapVisaImpossible, OperTexts::TxtIncomplete};
    case visaverdict::NoCurrency:
        return {OperTexts::CapVisaImpossible, WareTexts::TxtNoCurVisa};
    case visaverdict::Stock:
        // The stock text needs args 3 to 6; a shorter list falls through to the general failure
        // text.
        if (args.size() >= 7)
            return {QString(), OperWareModel::stockText(args[3].toString(), args[4].toDouble(),
                                                        args[5].toDouble(), args[6].toString())};
        break;
    default:
        break;
    }
    return {OperTexts::CapVisaFailed, OperTexts::TxtVisaFailed};
}
