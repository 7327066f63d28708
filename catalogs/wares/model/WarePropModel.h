#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>

class DataModule;

/// The ware's editable values as the dialog shows them.
struct WareFields {
    QString name;
    QString shortName;
    QString barCode;
    bool disabled = false;
    QString gtd;
    QString country;
    QString docNomCode;
    QString docPriceCode;
    QString docArt;
    QString docNumber;
};

/// One ware being created or edited, without its dialog: reads it, takes the values, checks them against
/// the server, lists what changed and saves it in one server transaction. TfWareProp shows it.
class WarePropModel {
public:
    explicit WarePropModel(DataModule& session);
    WarePropModel(const WarePropModel&) = delete;
    WarePropModel& operator=(const WarePropModel&) = delete;

    /// Reads the ware (id -1: a new one in the category; the unverified node gives none).
    void load(const ravel::Value& category, qint64 id, qint64 business);
    bool isNew() const { return m_id.toInt() == -1; }
    /// The ware was read from the server (only a stored ware can be blocked).
    bool isStored() const { return m_stored; }
    ravel::Value id() const { return m_id; }
    ravel::Value category() const { return m_category; }
    qint64 business() const { return m_business; }
    /// The category's name, asked of the server when the ware has a real category.
    QString categoryName() const { return m_categoryName; }

    WareFields fields() const;
    /// Takes the values; an untouched record stays unchanged.
    void setFields(const WareFields& fields);
    void setCategory(const ravel::Value& id, const QString& name);
    ravel::Value measureId() const;
    QString measureName() const;
    void setMeasure(const ravel::Value& id, const QString& name);

    /// The OK check: the first rule the values break (field: "Name", "BarCode" or "MeasureName").
    ModelCheck check();
    /// What changed, one line each, for the confirmation; empty for a new ware or without changes.
    QStringList changeList();
    /// Stores the ware; false after the server's refusal, with nothing stored; an error that stops it
    /// reaches the caller, nothing stored either. Without changes: true.
    bool save();
    /// The generated code of the ware: business number, "-1-", the id in five digits at least.
    QString makeCode();

    ravel::ClientDataSet cdsGoodsProp;

private:
    void ensureEditing();
    bool setText(const QString& field, const QString& text);

    qint64 m_business = 0;
    ravel::Value m_id;
    ravel::Value m_category;
    QString m_categoryName;
    DataModule& m_session;
    bool m_stored = false;
};

inline const QString TxtWareNameTaken = QStringLiteral("Такое название уже существует. Измените его");
inline const QString CapWareNameTaken = QStringLiteral("Такое название уже существует");
inline const QString CapCodeUnique = QStringLiteral("Код должен быть уникальным");
