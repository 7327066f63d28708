#pragma once

#include "autoposting/TApListFrame.h"

/// The auto-posting conditions of a business: add, edit, copy and delete them through the condition
/// editor.
class TfAPList : public TApListFrame {
    Q_OBJECT
public:
    explicit TfAPList(QWidget* parent);

    /// Keeps the business (-1: none; 0 and above may add) and reopens the list for it.
    void Load(qint64 business);
    qint64 business() const { return m_business; }

protected:
    void reopen() override;
    void updateActions() override;
    void openEditor(qint64 id, bool copy) override;
    int removeRows(const QVector<ravel::Value>& ids) override;
    QString notDeletedText(int kept) const override;
    QString askDeleteOne() const override;
    QString askDeleteMany() const override;

private:
    qint64 m_business = -1;
};
