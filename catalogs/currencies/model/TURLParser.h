#pragma once

#include "catalogs/currencies/model/RateSources.h"

#include <QString>
#include <QStringList>
#include <memory>

/// The page of one rate source and its tokens, kept for one rate update.
class TURLParser {
public:
    TURLParser();
    ~TURLParser();
    TURLParser(const TURLParser&) = delete;
    TURLParser& operator=(const TURLParser&) = delete;

    QStringList& GetPage() { return m_page; }
    /// The tokens of the page, cut on first use after a load.
    const ravel::THyperParse& GetParser();
    /// Downloads the template's page for today; on success remembers the template and drops the tokens.
    bool Load(const QString& urlTemplate);
    TTableGrid GetTable(int tableNumber);
    const QString& lastTemplate() const { return m_template; }
    /// Why the last Load answered false.
    const QString& lastError() const { return m_error; }

private:
    QStringList m_page;
    std::unique_ptr<ravel::THyperParse> m_parser;
    QString m_template;
    QString m_error;
};
