#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/ModelCheck.h"
#include "core/model/TDocPrintParams.h"
#include "documents/model/DocKind.h"
#include "documents/model/DocPrintData.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <functional>

class DataModule;

/// The document window cycle every document shares, without a widget: loading a document or making a new
/// one from its operation, the caption, the checks of OK, the save in one server transaction and the ware
/// lines. A document is a small subclass: its fields, prefill, save arguments and markers.
class DocModel {
public:
    DocModel(DataModule& session, const DocKind& kind);
    virtual ~DocModel();
    DocModel(const DocModel&) = delete;
    DocModel& operator=(const DocModel&) = delete;

    const DocKind& kind() const { return m_kind; }
    /// The installation's "FFF201": a reservation's lines are read through the reservation provider.
    void setReservationLines(bool on) { m_fff201 = on; }

    /// Opens the document of the record (id -1: a new one filled from the operation). The operation's
    /// datasets the caller passes are read and left open on their first row; without them the session's
    /// are opened and closed again.
    void load(const TDocPrintParams& params, ravel::ClientDataSet* operHeader,
              ravel::ClientDataSet* operLines);

    const TDocPrintParams& params() const { return m_params; }
    qint64 docId() const { return m_params.id_Doc; }
    bool readOnly() const { return m_params.ReadOnly; }
    /// OK is offered for a saved operation or an existing document.
    bool okEnabled() const { return m_params.id_Oper > 0 || m_params.id_Doc > 0; }
    /// Why OK is not offered, as the window says beside it; empty when it is.
    QString okUnavailable() const;
    /// The document's name and number as its print preview is titled: "Счет №С-9".
    QString printTitle() const;
    QString caption() const;

    ravel::ClientDataSet& header() { return m_header; }
    const ravel::ClientDataSet& header() const { return m_header; }
    ravel::ClientDataSet& lines() { return m_lines; }
    const ravel::ClientDataSet& lines() const { return m_lines; }

    /// What OK asks before everything else (the warehouse order's shipping date); passes by default.
    virtual ModelCheck okCheck();
    /// The required fields, then at least one line; the field of a line refusal is LinesField. A refusal of
    /// the fields names every empty one and focuses the first.
    ModelCheck checkDoc();
    static inline const QString LinesField = QStringLiteral("#lines");
    /// An address or requisites as printed: a number kept with the word it numbers ("офис 12", "р/с 4070…")
    /// and a short abbreviation with the word it shortens ("г. Москва") by no-break spaces, so that a
    /// wrapped line breaks between word groups only.
    static QString keepWordGroups(const QString& text);
    /// Posts the line and the header; the changes of an existing document to confirm, empty when there is
    /// nothing to ask.
    QStringList pendingChanges();
    /// Whether the header or the lines hold unsent changes.
    bool hasChanges() const;
    /// Saves header and lines in one server transaction; false with nothing to save or in read-only mode.
    /// On an error nothing stays on the server, the id is what it was and the error reaches the caller.
    bool save();

    // The ware lines.
    bool hasLines() const { return m_lines.active() && !m_lines.isEmpty(); }
    /// Whether "Добавить товар" offers wares to choose from; a document that needs its business for them
    /// offers none without one.
    virtual bool offersWares() const { return true; }
    /// A line for the chosen ware, its measure from "PL_WareMeasureGet".
    void appendWare(qint64 ware, const QString& name);
    /// The question of "Убрать товар": the current line's, or that of the marked rows.
    QString deleteQuestion(const QVector<int>& marked) const;
    void deleteLines(const QVector<int>& marked);
    void clearLines();
    /// Sets a number of the current line ("Рассчитать...").
    void setLineNumber(const QString& field, double value);

    /// The markers, header and lines of printing, as of today.
    DocPrintData printData(const QDate& today, const DocDateWords& words);
    QString userName() const;

protected:
    DataModule& session() { return m_session; }
    /// The document's own fields and lines of a new document; oper or operLines may be null.
    virtual void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) = 0;
    /// Whether a new document reads the operation's lines (of the operation header given, when there is
    /// one); by default the documents with lines of their own.
    virtual bool readsOperationLines(const ravel::ClientDataSet* oper) const;
    /// Runs after every load, new document or not, with header and lines open.
    virtual void loaded() {}
    /// The save method's arguments, the document id first.
    virtual QVector<ravel::Value> saveArguments() const = 0;
    /// Required header fields with their captions as the window labels them, in the order they are checked.
    virtual QVector<QPair<QString, QString>> requiredFields() const = 0;
    /// The header fields an existing document's confirmation lists, with their captions.
    virtual QVector<QPair<QString, QString>> confirmedFields() const;
    /// Further fields of a line added by "Добавить товар".
    virtual void wareAdded(qint64 ware) { Q_UNUSED(ware); }
    /// The measure of the line being filled, its catalog id (Null when unknown) and its name: by default the
    /// name into "MesName".
    virtual void takeMeasure(const ravel::Value& measure, const QString& name);
    /// The measure's code of the catalog ("OKEI" of "dsGetMeasure"), each measure asked once; empty for
    /// none or a measure unknown.
    QString measureCode(const ravel::Value& measure);
    /// The document's computed markers; the lines marker and the lines copy come from the base.
    virtual QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const = 0;
    virtual QString linesMarker() const { return QStringLiteral("^Numb"); }
    virtual bool fitLines() const { return false; }

    ravel::Value value(const QString& field) const;
    void setValue(const QString& field, const ravel::Value& v);
    /// The next number of the kind in the business.
    QString nextNumber(const ravel::Value& business);
    /// One line per operation line: its "WareName" and its "Amount", then the document's own fields through
    /// fill on the line appended. A kind that ships wares (reservationLines) takes a reservation's line less
    /// what was shipped already and drops the lines left with no quantity; the others keep every line.
    void copyOperLines(ravel::ClientDataSet& operLines,
                       const std::function<void(const ravel::ClientDataSet& src)>& fill);
    /// An operation line's sum: its "SummSys", or price times quantity when it has none.
    static ravel::Value operLineSum(const ravel::ClientDataSet& src);
    /// An operation line's measure without its bracketed code: the text before the last "(", trimmed.
    static QString operMeasure(const ravel::ClientDataSet& src);
    /// A signer's name in brackets beside the signature line, "(Петров П. П.)"; nothing for no name, so that
    /// the paper shows no empty brackets.
    static QString signerInBrackets(const QString& name);
    /// The organisation's default bank through "Doc_OrgBankGetDef"; false when it has none.
    bool defaultOrgBank(const ravel::Value& org, DocOrgBankChoice& bank);

private:
    /// The header and its changed lines as one request; answers the id the header's method gave.
    int saveInOneRequest();
    void openDocument();
    void readOperation(ravel::ClientDataSet* operHeader, ravel::ClientDataSet* operLines);
    void fillPrintLines();

    DataModule& m_session;
    DocKind m_kind;
    bool m_fff201 = true;
    TDocPrintParams m_params;
    ravel::ClientDataSet m_header;
    ravel::ClientDataSet m_lines;
    ravel::ClientDataSet m_printLines; // the lines with their number "Numb"
    QHash<qint64, QString> m_measureCodes;
};
