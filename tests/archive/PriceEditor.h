#pragma once

#include "operations/TOperEditor.h"
#include "platform/data/ClientDataSet.h"

/// An editor standing in for the real ones on the archive's road: it loads the operation's header and ware
/// lines from the server as an editor does and, on saving, writes the price it is told through
/// SaveOperRecord (the header's price, or the first line's for ware operations).
class PriceEditor : public TOperEditor {
    Q_OBJECT
public:
    static double& newPrice();
    static int& made();
    /// Every kind's maker makes this editor.
    static void registerForAllKinds();

    bool PrevViza(QString&, QString&) override { return true; }
    bool SaveProp() override;
    int GetID_Oper() override { return m_id; }
    bool GetbtnVisaEnabled() override { return false; }
    ravel::ClientDataSet* GetOperCDS() override { return &m_header; }
    bool CheckAmount(double& available) override {
        available = 0;
        return true;
    }

protected:
    void InitEditor(const TOperParamz& params) override;

private:
    int m_id = -1;
    ravel::ClientDataSet m_header;
    ravel::ClientDataSet m_lines;
};
