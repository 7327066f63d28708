#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QChar>
#include <QStringList>

class DataModule;

/// One ware category being created or edited, without its dialog: parent, name (no "/"), short name; the
/// OK check, the change list and the save in one server transaction. TfWareCtgProp shows it.
class WareCtgPropModel {
public:
    explicit WareCtgPropModel(DataModule& session);
    WareCtgPropModel(const WareCtgPropModel&) = delete;
    WareCtgPropModel& operator=(const WareCtgPropModel&) = delete;

    /// Reads the category (id -1: a new one under parent; the unverified node gives none).
    void load(qint64 id, qint64 business, const ravel::Value& parent);
    bool isNew() const { return m_id.toInt() == -1; }
    /// The category was read from the server (only a stored one can be blocked).
    bool isStored() const { return m_stored; }
    ravel::Value id() const { return m_id; }
    qint64 business() const { return m_business; }

    QString name() const;
    QString shortName() const;
    bool disabled() const;
    QString parentName() const;
    /// The name of the category's business, asked of the server.
    QString businessName() const;
    /// Takes the values; unchanged ones leave the record untouched.
    void setValues(const QString& name, const QString& shortName, bool disabled);
    /// Null detaches the category to the root.
    void setParent(const ravel::Value& id, const QString& name);

    /// The OK check: the first rule the name breaks (field "Name"; a "/" also gives its position).
    ModelCheck check();
    /// Position of the first "/" in the name, -1 without one.
    int slashPosition() const;
    /// What changed, one line each, for the confirmation; empty for a new category or without changes.
    QStringList changeList();
    /// Stores the category; false after the server's refusal, with nothing stored; an error that stops it
    /// reaches the caller, nothing stored either.
    bool save();

    ravel::ClientDataSet cdsCtgGoodsProp;

private:
    void editIfBrowsing();

    ravel::Value m_id;
    qint64 m_business = 0;
    ravel::Value m_parent;
    DataModule& m_session;
    bool m_stored = false;
};

/// The character a category name may not hold.
inline const QChar CtgNameSlash(u'/');
inline const QString TxtSlashInName =
    QStringLiteral("В названиях категорий недопустимо использовать символ \"/\" - "
                   "знак деления. Замените его на другой символ.");
inline const QString CapSlashInName = QStringLiteral("Ошибка в названии");
inline const QString TxtCtgNameTaken =
    QStringLiteral("Такое название категории уже существует. Измените его");
inline const QString CapCtgNameTaken = QStringLiteral("Такое название категории уже существует");
