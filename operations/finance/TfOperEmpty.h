#pragma once

#include "operations/finance/MoneyFrame.h"
#include "operations/finance/model/EmptyOperModel.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// The empty operation's frame over EmptyOperModel: business, document texts, description, and the list of
/// the operations created under it.
class TfOperEmpty : public QWidget, public MoneyFrame {
    Q_OBJECT
public:
    explicit TfOperEmpty(QWidget* parent = nullptr);
    ~TfOperEmpty() override;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const override { return m_model->GetOperID(); }
    void StoreControls();
    bool CheckData();
    bool SaveWithConfirm() override;
    bool IsModified() override { return m_model->IsModified(); }
    void markLoaded() override {
        StoreControls();
        m_model->markLoaded();
    }
    bool untouched() override {
        StoreControls();
        return m_model->untouched();
    }
    /// The controls into the header, then the store; raises the refusal's reason, nothing stored then.
    bool StoreOper();
    ravel::ClientDataSet* operCDS() override { return &m_model->cdsEmptyProp; }
    /// The parent a child created under this operation gets: the operation itself once it is saved.
    ravel::Value parentForChildren() const;

    EmptyOperModel& model() { return *m_model; }

private:
    void syncEdits();
    void showChildren();

    QTabWidget* pages = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QLineEdit* edCreator = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edPayBasic = nullptr;
    QLineEdit* edPayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    /// The children's rows ("dsEOpArc") in the archive frame, where children are opened and created;
    /// a plain grid in a program without the archive.
    QWidget* fArc1 = nullptr;
    ravel::DataGrid* grdChildren = nullptr;
    QWidget* m_childrenPage = nullptr;
    std::unique_ptr<EmptyOperModel> m_model;
};
