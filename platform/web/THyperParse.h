#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace ravel {

/// One attribute of a tag as written: Text is "name=value" with its quotes, Name the part before the first
/// "=", Value the part after it without any double quotes.
struct THtmlParameter {
    QString Text;
    QString Name;
    QString Value;
};

/// One token of a page: a tag (TagName upper-cased, Text the characters between "<" and ">") or a run of
/// text (Text with character references decoded, TagName empty).
class THtmlInfo {
public:
    explicit THtmlInfo(bool isTag) : IsTag(isTag) {}

    bool IsTag = false;
    /// A tag the text ended inside, before its ">".
    bool Unclosed = false;
    QList<THtmlParameter> Params;
    QString TagName;
    QString Text;
};

/// Cuts HTML into a flat list of tag and text tokens; no tree, no nesting checks. Line breaks and other
/// control characters are dropped, comments become a tag "!--" with the comment as its one parameter.
/// Never throws on malformed input: an unclosed tag runs to the end (marked Unclosed), a stray ">" splits
/// the text.
class THyperParse {
public:
    THyperParse();
    ~THyperParse();
    THyperParse(const THyperParse&) = delete;
    THyperParse& operator=(const THyperParse&) = delete;

    /// The file ParseFile reads.
    QString FileName;

    /// Appends the tokens of text to the list.
    void ParseText(const QString& text);
    /// Reads FileName (charset from its meta tag, else UTF-8 or cp1251), joins its lines with CR LF and
    /// tokenizes that; throws ravel::Error when the file cannot be read.
    void ParseFile();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    /// The token at a zero-based index.
    const THtmlInfo& GetItem(int index) const { return *m_items.at(static_cast<size_t>(index)); }
    void Clear() { m_items.clear(); }

    /// Character references of a text decoded (named ones case-sensitively, numeric ones of at most three
    /// digits); what cannot be decoded stays as written.
    static QString DecodeText(const QString& text);

private:
    void finish(std::unique_ptr<THtmlInfo>& token);
    static void readTag(THtmlInfo& tag);

    std::vector<std::unique_ptr<THtmlInfo>> m_items;
};

} // namespace ravel
