#pragma once

#include "core/model/ModelCheck.h"
#include "core/model/TOperParamz.h"
#include "operations/model/LoadedRows.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>

class DataModule;

/// The empty operation (kind 0) without its frame: a described document of a business under which other
/// operations gather as its children. Stored through its own server methods in one server transaction.
class EmptyOperModel {
public:
    explicit EmptyOperModel(DataModule& dm);
    EmptyOperModel(const EmptyOperModel&) = delete;
    EmptyOperModel& operator=(const EmptyOperModel&) = delete;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const { return m_params.id_Oper; }
    const TOperParamz& params() const { return m_params; }
    ravel::Value value(const char* field) const;
    QString text(const char* field) const;
    void set(std::initializer_list<std::pair<const char*, ravel::Value>> values);

    /// The chosen business (Null: none) and its name into the header; the direction is always incoming.
    void StoreControls(const ravel::Value& business, const QString& businessName);
    /// "Не выбран бизнес", then "Не введено описание".
    ModelCheck CheckData(const ravel::Value& business, const QString& businessName);
    /// The changed fields of a saved operation, closed by "изменены комментарии"; empty for a new one or
    /// an unchanged header.
    QStringList changeList(const ravel::Value& business, const QString& businessName);
    /// Every store writes.
    bool IsModified() const { return true; }
    /// Takes the operation as the editor opened it, once its controls are shown.
    void markLoaded();
    /// An operation, new or stored, nobody has typed into since markLoaded: closing it loses nothing. What
    /// loading and the controls wrote into its rows counts for nothing.
    bool untouched() const;
    /// "OP_EmptyAdd" or "OP_EmptyEdit" in one server transaction; a refusal raises an error with its
    /// reason, rolled back, and a new operation stays new.
    bool StoreOper(const ravel::Value& business);

    /// The operations gathered under this one, read again.
    void refreshChildren();

    ravel::ClientDataSet cdsEmptyProp;
    ravel::ClientDataSet cdsEOpArc;

private:
    DataModule& m_dm;
    TOperParamz m_params;
    LoadedRows m_loaded;
};
