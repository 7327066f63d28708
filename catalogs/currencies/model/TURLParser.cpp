/*
 * Downloads a source's page for the current day and cuts tables from it; the page is parsed once,
 * when first needed, and those tokens serve further GetTable calls until the next successful Load.
 */
#include "catalogs/currencies/model/TURLParser.h"

#include "platform/web/THyperParse.h"

using namespace ravel;

TURLParser::TURLParser() = default;
// Defined here, where THyperParse is complete, because the header just declares it and unique_ptr
// needs the full type to delete it.
TURLParser::~TURLParser() = default;

const THyperParse& TURLParser::GetParser() {
    if (!m_parser) {
        m_parser = std::make_unique<THyperParse>();
        m_parser->ParseText(m_page.join(QLatin1Char('\n')));
    }
    return *m_parser;
}

bool TURLParser::Load(const QString& urlTemplate) {
    m_error.clear();
    if (!DownloadPage(BuildRateURL(urlTemplate, QDate::currentDate()), m_page, &m_error))
        return false;
    m_template = urlTemplate;
    m_parser.reset();
    return true;
}

TTableGrid TURLParser::GetTable(int tableNumber) {
    return ExtractTable(tableNumber, GetParser());
}
