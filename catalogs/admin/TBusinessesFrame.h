#pragma once

#include "catalogs/admin/model/BusinessModel.h"
#include "catalogs/base/TCatalogFrame.h"

/// All businesses, hidden ones grey and struck out, with add, edit, hide, restore and erase.
class TBusinessesFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TBusinessesFrame(QWidget* parent = nullptr);

    /// In a picker a double click chooses instead of editing.
    bool picker = false;

    void Init(bool readOnly, bool toolBar);
    void AddExecute() override;
    void EditExecute() override;
    void HideExecute();
    void RestoreExecute();
    void EraseExecute();

protected:
    void updateActions() override;
    void currentRowChanged() override { updateActions(); }

private:
    QAction* aHide = nullptr;
    QAction* aRestore = nullptr;
    QAction* aErase = nullptr;

    void setHidden(int callType, const QString& question, const QString& caption);
    bool currentDisabled() const;

    BusinessModel m_model;
};
