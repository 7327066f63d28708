#pragma once

#include "autoposting/TApListFrame.h"

/// The operation templates of one condition, in their order of creation: add, edit, copy, delete and
/// order them.
class TfAPListOper : public TApListFrame {
    Q_OBJECT
public:
    explicit TfAPListOper(QWidget* parent);

    struct OperActions {
        QAction* aSort = nullptr;
    };
    const OperActions& operActions() const { return m_oper; }

    /// Keeps the condition and the business; adding needs a condition above 0.
    void LoadCondition(qint64 condition, qint64 business);
    qint64 condition() const { return m_condition; }
    QString filterField() const override { return QStringLiteral("OpName"); }
    void SortExecute();

protected:
    void reopen() override;
    void updateActions() override;
    void currentRowChanged() override;
    void openEditor(qint64 id, bool copy) override;
    int removeRows(const QVector<ravel::Value>& ids) override;
    QString notDeletedText(int kept) const override;
    QString askDeleteOne() const override;
    QString askDeleteMany() const override;

private:
    OperActions m_oper;
    qint64 m_condition = 0;
    qint64 m_business = -1;
};
