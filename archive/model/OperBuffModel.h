#pragma once

#include "platform/data/ClientDataSet.h"

#include <QObject>
#include <QVector>

class DataModule;

/// The buffer window without its widgets: which buffer it shows (the temporary one, -13, or a server
/// buffer), its rows, and buffer files written from them or read into them.
class OperBuffModel : public QObject {
    Q_OBJECT
public:
    explicit OperBuffModel(DataModule& dm, QObject* parent = nullptr);

    /// The archive rows of the operations a file names ("dsBufImp").
    ravel::ClientDataSet cdsBufImp;

    qint64 FBuff;
    QString FName;

    /// The dataset of the shown buffer: the data module's temporary or server buffer rows.
    ravel::ClientDataSet* dataSet() const;
    /// dataSet(), the temporary buffer made and opened when it is the one shown.
    ravel::ClientDataSet* openShown();
    /// Shows another buffer: the temporary rows, or the server buffer's rows read anew.
    void ChooseBuffer(qint64 id_Buff, const QString& name);
    bool hasRows() const;
    int rowCount() const;
    /// The shown buffer's operations in its order, each once.
    QVector<qint64> operations() const;

    /// Writes the shown buffer's operations into a buffer file.
    void SaveToFile(const QString& path) const;
    /// Reads a buffer file; throws ravel::Error naming what is wrong, before anything is changed.
    QVector<qint64> ReadFile(const QString& path) const;
    /// Empties the shown buffer.
    void Clear();
    /// Adds the operations (from ReadFile) the user sees to the shown buffer, each once.
    void Load(const QVector<qint64>& ids);

Q_SIGNALS:
    /// Rows came into a buffer or left it, or its rows were read anew.
    void contentsChanged();

private:
    DataModule& m_dm;
};
