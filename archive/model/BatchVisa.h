#pragma once

#include "core/model/TOperParamz.h"
#include "platform/data/Value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DataModule;

/// An operation of a batch visa and its kind.
struct VisaOper {
    qint64 id = 0;
    int kind = 0;
    /// Its number and date, as the batch's messages name it; an empty one is read from the server when a
    /// message needs it.
    QString title;
    friend bool operator==(const VisaOper&, const VisaOper&) = default;
};

/// How a batch visa ended: the operations visaed, those not visaed each with its reason, and the refusal
/// that ended it.
struct VisaRun {
    QList<qint64> done;
    /// "№ 12 от 01.02.2025: the reason", in the list's order.
    QStringList notVisaed;
    int total = 0;
    VisaOper refused;
    /// The editor stays open for the user, as after a refused automatic visa of its own.
    bool editorStays = false;
    QString caption;
    QString text;
    /// The last operation the batch came to (visaed or refused); 0 for an empty list.
    qint64 last = 0;
};

/// The visa of a list of operations as the archive's "Визировать выделенное", the generation and the
/// interest accrual run it: each operation judged by the server as its editor judges it before an automatic
/// visa, in one call for the run of operations the checks pass. An operation whose check asks the user, or
/// that only its editor can judge, goes through its editor (inEditor) and counts as visaed only when the
/// editor stored its visa. At a refusal the user is asked whether to go on (goOn); the batch ends at the
/// refusal not gone on from: the operations after it are not visaed.
class BatchVisa {
public:
    /// Asked at a refusal that has operations after it, with the refused one and the reason; true goes on
    /// with the rest.
    using GoOn = std::function<bool(const VisaOper& refused, const QString& reason)>;
    /// The automatic visa of one operation in its editor, and how it ended.
    using EditorVisa = std::function<AutoVisaOutcome(const VisaOper&)>;
    /// Position i (0-based) of n, with the text of the progress window.
    using Progress = std::function<void(int i, int n, const QString& text)>;

    /// running: set while the batch runs and cleared at its end; a stop message of the host clears it and
    /// ends the batch before its next call. Without it the batch keeps a flag of its own.
    explicit BatchVisa(DataModule& dm, bool* running = nullptr);

    Progress progress;

    VisaRun run(QVector<VisaOper> list, const EditorVisa& inEditor, const GoOn& goOn = {});

    /// The refusal's caption and text for a batch answer (common/VisaVerdict.h) of an operation of kind;
    /// the stock refusal's line comes in args as the server fills it.
    static QPair<QString, QString> refusalMessage(char code, const QVector<ravel::Value>& args, int kind = 0);
    /// "№ 12 от 01.02.2025": an operation named by its number (its id when it has none) and date.
    static QString titleOf(const ravel::Value& number, qint64 id, const ravel::Value& date);
    /// What follows the count in the batch's closing message: the operations not visaed with their reasons,
    /// empty when none was left.
    static QString notVisaedText(const VisaRun& run);

private:
    QString titleOf(qint64 id) const;

    DataModule& m_dm;
    bool m_own = false;
    bool* m_running;
};
