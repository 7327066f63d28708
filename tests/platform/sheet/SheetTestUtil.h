#pragma once

#include "platform/sheet/XlsxPackage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <memory>
#include <pugixml.hpp>

// Reads one XML part of a saved workbook, so tests check what the file really holds.
inline std::unique_ptr<pugi::xml_document> xmlPart(const QString& xlsx, const QString& part) {
    auto doc = std::make_unique<pugi::xml_document>();
    const QByteArray data = ravel::XlsxPackage::load(xlsx).entry(part);
    doc->load_buffer(data.constData(), static_cast<size_t>(data.size()));
    return doc;
}

inline QString attr(pugi::xml_node n, const char* name) {
    return QString::fromUtf8(n.attribute(name).value());
}

inline QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
