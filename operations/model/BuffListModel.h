#pragma once

#include "platform/data/ClientDataSet.h"

#include <QObject>

class DataModule;

/// The buffer chooser without its widgets: the user's server buffers ("dsBuffList") below the temporary
/// buffer, which lives only in the client, and the server's buffer methods.
class BuffListModel : public QObject {
    Q_OBJECT
public:
    explicit BuffListModel(DataModule& dm, QObject* parent = nullptr);

    /// The server's list as it came.
    ravel::ClientDataSet cdsServer;
    /// What the chooser shows: the temporary buffer (no id), then the server buffers.
    ravel::ClientDataSet cdsBuffList;

    /// Reads the list again and stands on the buffer (the temporary one for -13 or an id not listed).
    void Refresh(qint64 standOn);
    /// The current row's buffer: -13 for the temporary one.
    qint64 currentId() const;
    QString currentName() const;
    bool onServerBuffer() const;

    /// "OP_BuffAdd"; on success the list is read again and stands on the new buffer.
    bool Add(const QString& name);
    /// "OP_BuffEdit" for the current server buffer; on success the list stands on it again.
    bool Edit(const QString& name);
    /// "OP_BuffDel" for the current server buffer; on success its row leaves the list.
    bool Delete();

private:
    DataModule& m_dm;
};
