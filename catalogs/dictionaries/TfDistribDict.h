#pragma once

#include "catalogs/base/TCatalogFrame.h"
#include "catalogs/dictionaries/model/DistribDictModel.h"

/// What tells the formal and the functional dictionary apart.
struct DistribDictKind {
    const char* windowClass;
    const char* frameClass;
    const char* caption;
    const char* keyName;
    const DistribKind& server;
    const char* exportTitle;
};

extern const DistribDictKind FormalDictKind;
extern const DistribDictKind FuncDictKind;

/// The named distributions of one business: add and rename through an input box, delete one or the
/// selected rows, export to Excel.
class TfDistribDict : public TCatalogFrame {
    Q_OBJECT
public:
    TfDistribDict(QWidget* parent, const DistribDictKind& kind);

    /// The business's list; 0 or less lists nothing and cannot add.
    void Load(const ravel::Value& business);
    const ravel::Value& business() const { return m_business; }
    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;
    void ExportExecute();

protected:
    void updateActions() override;

private:
    QAction* aExport = nullptr;
    QAction* aSelectAll = nullptr;

    /// Asks for a name until the server takes it or the user cancels; answers the saved id.
    ravel::Value askAndSave(const QString& caption, const QString& start, const ravel::Value& id);

    const DistribDictKind& m_kind;
    DistribDictModel m_model;
    ravel::Value m_business = -1;
};
