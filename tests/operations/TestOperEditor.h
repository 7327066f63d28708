#pragma once

#include "operations/OperKinds.h"
#include "operations/TOperEditor.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>

namespace ravel::test {
class TestServer;
}

/// A small editor standing in for the real ones: its header is the stored operation, read straight from the
/// test database, and what it answers to the closing cycle is scripted.
class TestOperEditor : public TOperEditor {
    Q_OBJECT
public:
    struct Script {
        const ravel::test::TestServer* server = nullptr;
        bool saveResult = true;
        int newId = -1; // what a new operation's save gives
        bool visaEnabled = true;
        bool prevViza = true;
        QString prevText;
        QString prevCaption;
        bool checkAmount = true;
        QString refusal; // the server's refusal of the save; empty: the save goes through
        // What happened.
        int saves = 0;
        int alive = 0;
        QList<OperEditorKind> made;
        QList<TOperParamz> initialized;
    };
    static Script& script();
    /// Every kind's maker makes this editor.
    static void registerForAllKinds();

    explicit TestOperEditor(OperEditorKind kind);
    ~TestOperEditor() override;

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override { return m_id; }
    bool GetbtnVisaEnabled() override { return script().visaEnabled; }
    ravel::ClientDataSet* GetOperCDS() override { return &m_header; }
    bool CheckAmount(double& available) override;

    OperEditorKind kind() const { return m_kind; }

protected:
    void InitEditor(const TOperParamz& params) override;

private:
    OperEditorKind m_kind;
    int m_id = -1;
    ravel::ClientDataSet m_header;
};
