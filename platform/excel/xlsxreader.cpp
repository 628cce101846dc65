// .xlsx: a zip of XML parts. The parts are parsed as streams, so a big sheet
// costs the memory of its cells, not of its XML.
#include "platform/excel/reader_internal.h"

#include "platform/jet/jet.h"

#include <zip.h>

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace excel::detail {

namespace {

// One zip entry fed to an XML reader in pieces.
class EntryXml {
public:
    // A missing entry leaves file_ null. isOpen() then reports false and next() ends at once,
    // since feed() reads nothing.
    EntryXml(zip_t* z, const QString& name)
    {
        file_ = zip_fopen(z, name.toUtf8().constData(), 0);
    }
    ~EntryXml()
    {
        if (file_)
            zip_fclose(file_);
    }
    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }

    // The next token; false at the end of the document or on an error.
    bool next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !eof_) {
                    feed();
                    continue;
                }
                // Premature end counts as a failure unless EndDocument was already seen. A read
                // error from feed() leads here too, since it ends the data early.
                failed_ = xml.error() != QXmlStreamReader::NoError &&
                          !(xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && sawEnd_);
                return false;
            }
            if (t == QXmlStreamReader::EndDocument) {
                sawEnd_ = true;
                return false;
            }
            return true;
        }
    }

    QXmlStreamReader::TokenType tokenType() const { return xml.tokenType(); }
    QStringView name() const { return xml.name(); }
    QStringView text() const { return xml.text(); }
    QXmlStreamAttributes attributes() const { return xml.attributes(); }

    // Public so the helpers below read attributes and namespace details straight from the reader.
    QXmlStreamReader xml;

private:
    void feed()
    {
        // Data comes in pieces of up to 64 KiB, copied into the reader with addData.
        char buf[1 << 16];
        const zip_int64_t n = file_ ? zip_fread(file_, buf, sizeof buf) : -1;
        if (n < 0) {
            eof_ = true;
            failed_ = true;
            return;
        }
        if (n == 0) {
            eof_ = true;
            return;
        }
        xml.addData(QByteArray(buf, int(n)));
    }

    zip_file_t* file_ = nullptr;
    bool eof_ = false;
    bool failed_ = false;
    bool sawEnd_ = false;
};

// A quick scanner for the worksheet part, which holds nearly all of a
// workbook's bytes. It takes on only the plain XML that spreadsheet programs
// write (UTF-8, no comments, CDATA, DOCTYPE or prefixed element names) and
// reports the same tokens as QXmlStreamReader would. On anything else it
// stops and says so through failed(), and the caller reads the part again
// with QXmlStreamReader, which also judges whether the part is damaged.
class SheetXml {
public:
    // Opens the entry by name. A missing one leaves isOpen() false. Copying is deleted because the
    // object owns the zip file handle.
    SheetXml(zip_t* z, const QString& name) { file_ = zip_fopen(z, name.toUtf8().constData(), 0); }
    ~SheetXml()
    {
        if (file_)
            zip_fclose(file_);
    }
    SheetXml(const SheetXml&) = delete;
    SheetXml& operator=(const SheetXml&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // True only when the scanner gave up, which does not by itself mean the part is damaged.
    // readSheet then rereads it with the full reader.
    bool failed() const { return unsure_; }

    // A view on the current tag. Values it returns stay valid only until the next call to next().
    class Attributes {
    public:
        explicit Attributes(const SheetXml* x) : x_(x) {}
        QStringView value(QLatin1StringView name) const { return x_->attributeValue(name); }

    private:
        const SheetXml* x_;
    };

    QXmlStreamReader::TokenType tokenType() const { return type_; }
    QStringView name() const { return QStringView(name_, nameLen_); }
    QStringView text() const { return text_; }
    Attributes attributes() const { return Attributes(this); }

    // A self-closing tag yields StartElement now and EndElement on the following call, through
    // pendingEnd_. Once unsure_ or done_ is set, every later call returns false.
    bool next()
    {
        if (unsure_ || done_)
            return false;
        if (pendingEnd_) {
            pendingEnd_ = false;
            type_ = QXmlStreamReader::EndElement;
            return true;
        }
        for (;;) {
            const Step r = step();
            if (r == Step::Token)
                return true;
            if (r == Step::Done) {
                done_ = true;
                return false;
            }
            if (r == Step::More && more())
                continue;
            unsure_ = true;
            return false;
        }
    }

private:
    // Token means a token is ready. More means bytes are needed. Done means the input ended after
    // the root closed. Unsure means give up and leave the part to the full reader.
    enum class Step { Token, More, Done, Unsure };

    struct Attr {
        // Offsets, not pointers, so they survive buf_ growing. They hold only until more() drops
        // the consumed bytes.
        qsizetype name, nameLen, value, valueLen;  // offsets into buf_
    };

    // Names are plain ASCII only, and whitespace leaves out carriage return, so anything else
    // makes the scan unsure rather than wrong.
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

    // Reads more of the entry; false at its end or on an error.
    bool more()
    {
        // Drops the consumed bytes before reading on. The chunk is at least 256 KiB or the current
        // buffer size, so a token larger than the buffer doubles it and still completes after a
        // few reads.
        if (eof_)
            return false;
        if (pos_ > 0) {
            buf_.remove(0, pos_);
            pos_ = 0;
        }
        const qsizetype chunk = std::max<qsizetype>(1 << 18, buf_.size());
        const qsizetype old = buf_.size();
        buf_.resize(old + chunk);
        const zip_int64_t n = zip_fread(file_, buf_.data() + old, zip_uint64_t(chunk));
        if (n < 0) {
            buf_.resize(old);
            eof_ = true;
            return false;  // unsure: the full reader reports the error
        }
        buf_.resize(old + qsizetype(n));
        // End of data still returns true, so step() runs again, now seeing eof_ and deciding
        // between Done and Unsure.
        if (n == 0)
            eof_ = true;
        return true;
    }

    // Valid UTF-8 of XML characters, no carriage return (whose line-end
    // handling is left to the full reader).
    static bool plainChars(const char* p, const char* end)
    {
        // ASCII controls other than tab and newline are refused, carriage return among them. For
        // multi-byte sequences the code point is built and checked: C3 A9 gives (0x03 << 6) | 0x29
        // = 0xE9. Overlong forms, surrogates, values above 0x10FFFF and the two noncharacters are
        // refused.
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                if (c < 0x20 && c != '\t' && c != '\n')
                    return false;
                ++p;
                continue;
            }
            int len;
            char32_t cp;
            if (c >= 0xC2 && c <= 0xDF) {
                len = 2;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                len = 3;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                len = 4;
                cp = c & 0x07;
            } else {
                return false;
            }
            // A sequence cut off at end is refused. Callers pass ranges that end at '<', a quote
            // or the end of the entry, never mid-buffer.
            if (end - p < len)
                return false;
            for (int k = 1; k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(p[k]);
                if ((cc & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
                return false;
            p += len;
        }
        return true;
    }

    Step step()
    {
        const char* const base = buf_.constData();
        const qsizetype n = buf_.size();
        // The declaration is handled once, before anything else. Waiting for 6 bytes lets the
        // "<?xml" prefix be judged, and the whole declaration must be in the buffer before it is
        // compared.
        if (!started_) {
            // The declaration, if any, must be complete before anything else.
            if (n - pos_ < 6 && !eof_)
                return Step::More;
            if (n - pos_ >= 5 && std::memcmp(base + pos_, "<?xml", 5) == 0) {
                const char* q = static_cast<const char*>(std::memchr(base + pos_, '>', size_t(n - pos_)));
                if (!q)
                    return eof_ ? Step::Unsure : Step::More;
                if (!plainDeclaration(QByteArrayView(base + pos_, q + 1 - (base + pos_))))
                    return Step::Unsure;
                pos_ = q + 1 - base;
            }
            started_ = true;
        }
        // At the end of the entry, Done needs a closed root. Running out before that is left to
        // the full reader.
        if (pos_ >= n)
            return eof_ ? (rootClosed_ ? Step::Done : Step::Unsure) : Step::More;
        if (base[pos_] != '<')
            return textToken();
        if (n - pos_ < 2)
            return eof_ ? Step::Unsure : Step::More;
        if (base[pos_ + 1] == '/')
            return endTag();
        // '<' followed by '!', '?' or any non-name character is not taken on here.
        if (!isNameStart(base[pos_ + 1]))
            return Step::Unsure;  // comment, CDATA, DOCTYPE, instruction
        return startTag();
    }

    static bool plainDeclaration(QByteArrayView d)
    {
        // Only these exact declarations pass. Other spacing, quotes or encodings make the scan
        // unsure.
        static const char* const accepted[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
            "<?xml version=\"1.0\" standalone=\"yes\"?>",
            "<?xml version=\"1.0\"?>",
        };
        for (const char* a : accepted)
            if (d == QByteArrayView(a))
                return true;
        return false;
    }

    Step textToken()
    {
        // Text runs up to the next '<'. While more data may come and no '<' is in the buffer, the
        // scanner asks for More, so one run is never split across tokens.
        const char* const base = buf_.constData();
        const qsizetype n = buf_.size();
        const char* lt = static_cast<const char*>(std::memchr(base + pos_, '<', size_t(n - pos_)));
        if (!lt && !eof_)
            return Step::More;
        const char* const b = base + pos_;
        const char* const e = lt ? lt : base + n;
        if (!plainChars(b, e))
            return Step::Unsure;
        // At depth 0, before the root or after it closes, only whitespace is allowed.
        if (depth_ == 0) {  // outside the root: whitespace only
            for (const char* p = b; p < e; ++p)
                if (!isSpace(*p))
                    return Step::Unsure;
        }
        // Clears text_ but keeps its buffer for the next run.
        text_.resize(0);
        const char* p = b;
        while (p < e) {
            const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(e - p)));
            const char* stop = amp ? amp : e;
            if (!appendUtf8(p, stop))
                return Step::Unsure;
            if (!amp)
                break;
            // The ';' is looked for within 12 bytes of the '&', enough for the longest reference
            // accepted, "&#x10FFFF;". A longer or unterminated reference is unsure.
            const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(std::min<qsizetype>(e - amp, 12))));
            if (!semi)
                return Step::Unsure;
            const QByteArrayView ent(amp + 1, semi - amp - 1);
            if (ent == "lt")
                text_ += u'<';
            else if (ent == "gt")
                text_ += u'>';
            else if (ent == "amp")
                text_ += u'&';
            else if (ent == "quot")
                text_ += u'"';
            else if (ent == "apos")
                text_ += u'\'';
            else if (!appendCharRef(ent))
                return Step::Unsure;
            p = semi + 1;
        }
        // Text that holds "]]>" after the entities are decoded is left to the full reader.
        if (QStringView(text_).contains(u"]]>"))
            return Step::Unsure;
        pos_ = e - base;
        type_ = QXmlStreamReader::Characters;
        return Step::Token;
    }

    bool appendUtf8(const char* b, const char* e)
    {
        // The input was already checked by plainChars, so this always succeeds. Pure ASCII is
        // widened byte by byte straight into text_, and anything else goes through fromUtf8.
        if (b == e)
            return true;
        if (std::find_if(b, e, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) == e) {
            const qsizetype at = text_.size();
            text_.resize(at + (e - b));
            char16_t* d = reinterpret_cast<char16_t*>(text_.data()) + at;
            for (const char* p = b; p < e; ++p)
                *d++ = char16_t(static_cast<unsigned char>(*p));
            return true;
        }
        text_ += QString::fromUtf8(b, e - b);
        return true;
    }

    bool appendCharRef(QByteArrayView ent)
    {
        // Only "#" followed by decimal digits or by lowercase "x" and hex digits. At most 7 digits
        // keeps cp from overflowing. For example "#x41" gives 0x41, the letter A.
        if (ent.size() < 2 || ent[0] != '#')
            return false;
        bool hex = ent[1] == 'x';
        const QByteArrayView digits = ent.sliced(hex ? 2 : 1);
        if (digits.isEmpty() || digits.size() > 7)
            return false;
        char32_t cp = 0;
        for (const char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            cp = cp * (hex ? 16 : 10) + char32_t(d);
        }
        // Plain characters only; controls and line ends go to the full reader.
        if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF)
            return false;
        // fromUcs4 yields a surrogate pair for code points above 0xFFFF, so text_ stays UTF-16.
        text_ += QStringView(QChar::fromUcs4(cp));
        return true;
    }

    Step endTag()
    {
        // The name must equal the innermost open element's name byte for byte. Whitespace is
        // allowed before '>'. name_ is set for the EndElement token before the element is popped.
        const char* const base = buf_.constData();
        const qsizetype n = buf_.size();
        qsizetype i = pos_ + 2;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(base[i]))
            ++i;
        const qsizetype nameEnd = i;
        while (i < n && isSpace(base[i]))
            ++i;
        if (i >= n)
            return eof_ ? Step::Unsure : Step::More;
        // With nothing open, an end tag cannot match any element.
        if (base[i] != '>' || depth_ == 0)
            return Step::Unsure;
        const std::string& open = stack_[size_t(depth_ - 1)];
        if (QByteArrayView(base + nameStart, nameEnd - nameStart) != QByteArrayView(open.data(), qsizetype(open.size())))
            return Step::Unsure;
        if (!setName(base + nameStart, nameEnd - nameStart))
            return Step::Unsure;
        closeElement();
        pos_ = i + 1;
        type_ = QXmlStreamReader::EndElement;
        return Step::Token;
    }

    Step startTag()
    {
        // Element names stop at ':' because isNameChar leaves it out. A prefixed element name
        // therefore reaches the space or '>' test with a ':' and gives up.
        if (rootClosed_)
            return Step::Unsure;  // a second root
        const char* const base = buf_.constData();
        const qsizetype n = buf_.size();
        qsizetype i = pos_ + 1;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(base[i]))
            ++i;
        const qsizetype nameEnd = i;
        attrs_.clear();
        bool empty = false;
        for (;;) {
            const qsizetype before = i;
            while (i < n && isSpace(base[i]))
                ++i;
            if (i >= n)
                return eof_ ? Step::Unsure : Step::More;
            if (base[i] == '>') {
                ++i;
                break;
            }
            if (base[i] == '/') {
                if (i + 1 >= n)
                    return eof_ ? Step::Unsure : Step::More;
                if (base[i + 1] != '>')
                    return Step::Unsure;
                i += 2;
                empty = true;
                break;
            }
            // Each attribute must follow whitespace: in <c r="A1"t="s"> the t starts where the
            // last value ended, and the scan gives up.
            if (i == before || !isNameStart(base[i]))
                return Step::Unsure;
            Attr a;
            a.name = i;
            int colons = 0;
            while (i < n && (isNameChar(base[i]) || base[i] == ':')) {
                if (base[i] == ':')
                    ++colons;
                ++i;
            }
            a.nameLen = i - a.name;
            // Attribute names may carry one prefix. A name that ends at the buffer's end may be
            // incomplete, so the scanner asks for more. Otherwise it gives up.
            if (colons > 1 || base[i - 1] == ':')
                return i >= n && !eof_ ? Step::More : Step::Unsure;
            while (i < n && isSpace(base[i]))
                ++i;
            if (i >= n)
                return eof_ ? Step::Unsure : Step::More;
            if (base[i] != '=')
                return Step::Unsure;
            ++i;
            while (i < n && isSpace(base[i]))
                ++i;
            if (i >= n)
                return eof_ ? Step::Unsure : Step::More;
            const char quote = base[i];
            if (quote != '"' && quote != '\'')
                return Step::Unsure;
            // If the closing quote is not buffered yet, pos_ is still at '<', so after more() the
            // whole tag is scanned again from its start.
            const char* close = static_cast<const char*>(std::memchr(base + i + 1, quote, size_t(n - i - 1)));
            if (!close)
                return eof_ ? Step::Unsure : Step::More;
            a.value = i + 1;
            a.valueLen = close - (base + a.value);
            const char* v = base + a.value;
            // Escapes and line ends in values change them: the full reader's work.
            if (std::memchr(v, '&', size_t(a.valueLen)) || std::memchr(v, '<', size_t(a.valueLen)) ||
                !plainChars(v, close))
                return Step::Unsure;
            i = close + 1 - base;
            attrs_.push_back(a);
        }
        // setName refuses empty names or those longer than 64 characters, and checkAttributes
        // applies the namespace and duplicate rules.
        if (!setName(base + nameStart, nameEnd - nameStart) || !checkAttributes())
            return Step::Unsure;
        // stack_ grows only past its deepest level so far. Shallower levels reuse their strings.
        if (depth_ == qsizetype(stack_.size()))
            stack_.emplace_back();
        stack_[size_t(depth_)].assign(base + nameStart, size_t(nameEnd - nameStart));
        ++depth_;
        // Prefixes declared on this tag are recorded with the new depth, so closeElement drops
        // them when the tag closes.
        for (const Attr& a : attrs_)
            if (a.nameLen > 6 && std::memcmp(base + a.name, "xmlns:", 6) == 0)
                prefixes_.push_back({std::string(base + a.name + 6, size_t(a.nameLen - 6)), depth_});
        // Values of this tag in UTF-16, at the same offsets, for attributeValue().
        tagStart_ = pos_;
        // Holds one UTF-16 slot per byte of the tag, so attributeValue can write a value at its
        // byte offset minus tagStart_.
        tag16_.resize(i - pos_);
        pos_ = i;
        type_ = QXmlStreamReader::StartElement;
        // The element is closed at once so depth_ is right for what follows. The EndElement comes
        // from next() with the same name_.
        if (empty) {
            pendingEnd_ = true;
            closeElement();
        }
        return Step::Token;
    }

    void closeElement()
    {
        // Drops prefixes declared deeper than the new depth. Reaching depth 0 marks the root
        // closed: after that a start tag gives up, and the end of input is Done.
        --depth_;
        while (!prefixes_.empty() && prefixes_.back().second > depth_)
            prefixes_.pop_back();
        if (depth_ == 0)
            rootClosed_ = true;
    }

    bool setName(const char* p, qsizetype len)
    {
        // The upper limit is the 64 slots of name_.
        if (len == 0 || len > qsizetype(sizeof name_ / sizeof name_[0]))
            return false;
        for (qsizetype k = 0; k < len; ++k)
            name_[k] = char16_t(static_cast<unsigned char>(p[k]));
        nameLen_ = len;
        return true;
    }

    // No repeated local names, no undeclared prefixes.
    bool checkAttributes() const
    {
        // Refuses an empty xmlns or xmlns:p, and any prefix other than xml not declared on an open
        // element or this tag. Two attributes may not share a local name even under different
        // prefixes, so r:id beside id gives up.
        const char* const base = buf_.constData();
        const auto local = [base](const Attr& a) {
            const QByteArrayView all(base + a.name, a.nameLen);
            const qsizetype colon = all.indexOf(':');
            return colon < 0 ? all : all.sliced(colon + 1);
        };
        for (size_t k = 0; k < attrs_.size(); ++k) {
            const QByteArrayView all(base + attrs_[k].name, attrs_[k].nameLen);
            const qsizetype colon = all.indexOf(':');
            if (colon >= 0) {
                const QByteArrayView prefix = all.first(colon);
                if (prefix == "xmlns") {
                    if (attrs_[k].valueLen == 0)
                        return false;
                } else if (prefix != "xml" && !declared(prefix)) {
                    return false;
                }
            } else if (all == "xmlns" && attrs_[k].valueLen == 0) {
                return false;
            }
            for (size_t j = 0; j < k; ++j)
                if (local(attrs_[j]) == local(attrs_[k]))
                    return false;
        }
        return true;
    }

    // prefixes_ gets this tag's declarations only after checkAttributes passes, hence the second
    // loop over this tag's own attributes.
    bool declared(QByteArrayView prefix) const
    {
        const char* const base = buf_.constData();
        for (const auto& p : prefixes_)
            if (QByteArrayView(p.first.data(), qsizetype(p.first.size())) == prefix)
                return true;
        // Declared on this very tag.
        for (const Attr& a : attrs_)
            if (a.nameLen == 6 + prefix.size() && std::memcmp(base + a.name, "xmlns:", 6) == 0 &&
                QByteArrayView(base + a.name + 6, prefix.size()) == prefix)
                return true;
        return false;
    }

    QStringView attributeValue(QLatin1StringView name) const
    {
        // The match is on the full name as written, "r:id" for a prefixed one. Values are copied
        // into tag16_ as UTF-16. A byte outside printable ASCII sets unsure_, which is mutable, so
        // the next next() returns false and readSheet falls back.
        if (type_ != QXmlStreamReader::StartElement)
            return {};
        const char* const base = buf_.constData();
        for (const Attr& a : attrs_) {
            if (QLatin1StringView(base + a.name, a.nameLen) != name)
                continue;
            char16_t* d = const_cast<char16_t*>(tag16_.data()) + (a.value - tagStart_);
            for (qsizetype k = 0; k < a.valueLen; ++k) {
                const unsigned char c = static_cast<unsigned char>(base[a.value + k]);
                if (c >= 0x80 || c < 0x20) {
                    unsure_ = true;  // values that matter here are plain ASCII
                    return {};
                }
                d[k] = char16_t(c);
            }
            return QStringView(d, a.valueLen);
        }
        return {};
    }

    zip_file_t* file_ = nullptr;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false, started_ = false, done_ = false, rootClosed_ = false, pendingEnd_ = false;
    mutable bool unsure_ = false;
    QXmlStreamReader::TokenType type_ = QXmlStreamReader::NoToken;
    char16_t name_[64];
    qsizetype nameLen_ = 0;
    QString text_;
    std::vector<Attr> attrs_;
    std::u16string tag16_;
    qsizetype tagStart_ = 0;
    std::vector<std::string> stack_;
    qsizetype depth_ = 0;
    // Each declared prefix with the depth of the element that declared it.
    std::vector<std::pair<std::string, qsizetype>> prefixes_;
};

bool isStart(const EntryXml& e, QLatin1StringView name)
{
    // The reader's name() is the local name, so any namespace or prefix is ignored.
    return e.xml.tokenType() == QXmlStreamReader::StartElement && e.xml.name() == name;
}

bool isEnd(const EntryXml& e, QLatin1StringView name)
{
    return e.xml.tokenType() == QXmlStreamReader::EndElement && e.xml.name() == name;
}

// The r:id of an element: an attribute called id in the relationships namespace.
QString relationId(const QXmlStreamAttributes& attrs)
{
    // The first attribute named id that is in some namespace, such as r:id. A plain id with no
    // namespace is passed over.
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

struct Relation {
    QString type;    // the last part of the type URI: worksheet, styles, ...
    QString target;  // full name inside the zip
};

// "xl/worksheets/../x.xml" -> "xl/x.xml"; absolute targets start at the root.
QString resolve(const QString& baseDir, const QString& target)
{
    QStringList parts;
    // With baseDir "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // "/xl/styles.xml" becomes "xl/styles.xml". A ".." above the root is dropped, not kept.
    const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                         : baseDir.isEmpty()                   ? target
                                                               : baseDir + QLatin1Char('/') + target;
    for (const QString& p : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString dirOf(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl". A name without a slash gives an empty string.
    return slash < 0 ? QString() : name.left(slash);
}

QHash<QString, Relation> readRelations(zip_t* z, const QString& relsName, const QString& baseDir)
{
    // Maps relationship Id to type and resolved target. A missing part gives an empty map, and XML
    // errors are not reported: what was read before them is kept. External targets are skipped,
    // and a repeated Id keeps the last one.
    QHash<QString, Relation> rels;
    EntryXml e(z, relsName);
    if (!e.isOpen())
        return rels;
    while (e.next()) {
        if (!isStart(e, QLatin1StringView("Relationship")))
            continue;
        const QXmlStreamAttributes a = e.xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString type = a.value(QLatin1String("Type")).toString();
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                     resolve(baseDir, a.value(QLatin1String("Target")).toString())});
    }
    return rels;
}

QString relsNameOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "book.xml" gives
    // "_rels/book.xml.rels".
    const QString dir = dirOf(part);
    const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// Excel writes characters XML cannot carry as _xHHHH_.
QString decodeEscapes(const QString& s)
{
    // The quick exit returns the string untouched when it cannot hold an escape.
    if (!s.contains(u'_') || !s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Needs exactly four hex digits between "_x" and "_". "A_x000D_B" becomes A, a carriage
        // return, B. A group that does not parse is copied as it stands.
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') && s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Text of an <si> or <is>: the <t> of the run or of each <r>, never the
// phonetic guide (<rPh>).
// An element name against a short ASCII name, inline: the sheet loop asks this
// several times for every element.
inline bool isName(QStringView n, QLatin1StringView s)
{
    // A case-sensitive, exact match of each UTF-16 unit against the ASCII bytes.
    if (n.size() != s.size())
        return false;
    for (qsizetype i = 0; i < n.size(); ++i)
        if (n[i].unicode() != char16_t(uchar(s.data()[i])))
            return false;
    return true;
}

template <class Xml>
QString readRichText(Xml& e, QLatin1StringView endName)
{
    // Starts just after the opening <si> or <is> and reads up to the first end tag named endName.
    // Only characters inside <t> are kept, and phonetic counts nested <rPh> so their <t> are
    // skipped. It also stops when next() does, leaving the caller to check failed().
    QString text;
    int phonetic = 0;
    bool inT = false;
    while (e.next()) {
        const auto t = e.tokenType();
        if (t == QXmlStreamReader::StartElement) {
            if (isName(e.name(), QLatin1String("rPh")))
                ++phonetic;
            else if (isName(e.name(), QLatin1String("t")) && !phonetic)
                inT = true;
        } else if (t == QXmlStreamReader::EndElement) {
            if (isName(e.name(), endName))
                break;
            if (isName(e.name(), QLatin1String("rPh")))
                --phonetic;
            else if (isName(e.name(), QLatin1String("t")))
                inT = false;
        } else if (t == QXmlStreamReader::Characters && inT) {
            text += e.text();
        }
    }
    return decodeEscapes(text);
}

struct Styles {
    std::vector<int> xfFormat;       // cellXfs index -> number format id
    QHash<int, QString> customCodes; // number format id -> code
    // Filled by classify(), which must run after xfFormat and customCodes are complete. A custom
    // code takes precedence over the built-in meaning of the same id.
    std::vector<char> xfKind;        // cellXfs index -> kind, worked out once
    bool isDate(int xf) const { return kind(xf) == 1; }
    bool isCurrency(int xf) const { return kind(xf) == 2; }
    // 1 date, 2 currency, 0 anything else.
    int kind(int xf) const
    {
        // An XF index out of range counts as a plain number.
        if (xf < 0 || size_t(xf) >= xfKind.size())
            return 0;
        return xfKind[size_t(xf)];
    }
    void classify()
    {
        xfKind.clear();
        xfKind.reserve(xfFormat.size());
        for (const int id : xfFormat) {
            const auto custom = customCodes.constFind(id);
            if (custom != customCodes.cend())
                xfKind.push_back(isDateFormatCode(*custom) ? 1 : isCurrencyFormatCode(*custom) ? 2 : 0);
            else
                xfKind.push_back(isDateFormatId(id) ? 1 : isCurrencyFormatId(id) ? 2 : 0);
        }
    }
};

Styles readStyles(zip_t* z, const QString& name)
{
    // A missing styles part gives empty tables, so every cell counts as a plain number. numFmt is
    // taken anywhere, xf only inside cellXfs. A missing numFmtId reads as 0.
    Styles s;
    EntryXml e(z, name);
    if (!e.isOpen())
        return s;
    bool inCellXfs = false;
    while (e.next()) {
        if (isStart(e, QLatin1StringView("numFmt"))) {
            const QXmlStreamAttributes a = e.xml.attributes();
            s.customCodes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (isStart(e, QLatin1StringView("cellXfs"))) {
            inCellXfs = true;
        } else if (isEnd(e, QLatin1StringView("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && isStart(e, QLatin1StringView("xf"))) {
            s.xfFormat.push_back(e.xml.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    s.classify();
    return s;
}

bool readSharedStrings(zip_t* z, const QString& name, QStringList* out)
{
    // A missing part is not an error and leaves out empty. Only an XML failure returns false. Each
    // <si>, in order, is one index.
    EntryXml e(z, name);
    if (!e.isOpen())
        return true;
    while (e.next())
        if (isStart(e, QLatin1StringView("si")))
            out->append(readRichText(e, QLatin1StringView("si")));
    return !e.failed();
}

// "AB12" -> column 28, row 12. False on anything else or outside Excel's grid.
bool parseRef(QStringView ref, int* row, int* col)
{
    // "AB12" gives A = 1, then 1 * 26 + 2 = 28, and row 12. Lowercase letters are accepted.
    // "$A$1", a lone "A" or "12", row 0, column 16385 and row 1048577 are all refused.
    int c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t ch = ref[i].toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            return false;
        c = c * 26 + (ch - u'A' + 1);
        if (c > 16384)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        r = r * 10 + (ch - u'0');
        if (r > 1048576)
            return false;
    }
    if (r < 1)
        return false;
    *row = r;
    *col = c;
    return true;
}

// An ISO date of a t="d" cell.
QString isoDateText(const QString& v)
{
    // The first 19 characters are tried as a date-time, then the first 10 as a date. Text that is
    // neither is returned as it stands. A time of exactly midnight shows the date alone.
    QDateTime dt = QDateTime::fromString(v.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v;
    }
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A plain decimal ("-12.50", "3", "0.001") of at most 15 significant digits
// and no exponent, as "%.15g" would print it: such a decimal survives the trip
// through a double unchanged, so the digits are tidied rather than converted.
// False for anything else, left to the general path.
bool plainDecimalText(QStringView v, int maxDecimals, int maxIntegerDigits, QString* out)
{
    // "-12.50" gives "-12.5". "0.001" has no integer digits and 2 leading zeros, so 1 significant
    // digit, and gives "0.001". "0.000" and "-0" give "0", dropping the sign. "007", "1e5", ".5"
    // and "0.00001" take the general path.
    const qsizetype n = v.size();
    const bool negative = n > 0 && v[0] == u'-';
    qsizetype i = negative ? 1 : 0;
    const qsizetype runStart = i;
    while (i < n && v[i] >= u'0' && v[i] <= u'9')
        ++i;
    const qsizetype intEnd = i;
    // One leading zero only, as in "0.5"; anything stranger takes the general path.
    if (intEnd == runStart || (intEnd - runStart > 1 && v[runStart] == u'0'))
        return false;
    // A lone leading 0, as in "0.5", counts as no integer digits.
    const qsizetype intStart = v[runStart] == u'0' ? intEnd : runStart;
    qsizetype fracStart = i, fracEnd = i;
    if (i < n && v[i] == u'.') {
        fracStart = ++i;
        while (i < n && v[i] >= u'0' && v[i] <= u'9')
            ++i;
        fracEnd = i;
        if (fracEnd == fracStart)
            return false;
    }
    if (i != n)
        return false;
    while (fracEnd > fracStart && v[fracEnd - 1] == u'0')  // trailing zeros
        --fracEnd;
    const qsizetype intDigits = intEnd - intStart, decimals = fracEnd - fracStart;
    if (intDigits == 0 && decimals == 0) {
        *out = QStringLiteral("0");
        return true;
    }
    if (intDigits > maxIntegerDigits || decimals > maxDecimals)
        return false;
    qsizetype significant = intDigits + decimals;
    if (intDigits == 0) {
        qsizetype zeros = 0;
        while (v[fracStart + zeros] == u'0')
            ++zeros;
        if (zeros > 3)  // below 0.0001 "%.15g" writes an exponent
            return false;
        significant -= zeros;
    }
    if (significant > 15)
        return false;
    QString t;
    t.reserve(intDigits + decimals + 3);
    if (negative)
        t += u'-';
    if (intDigits)
        t += v.sliced(intStart, intDigits);
    else
        t += u'0';
    if (decimals) {
        t += u'.';
        t += v.sliced(fracStart, decimals);
    }
    *out = std::move(t);
    return true;
}

QString numberText(QStringView v, int styleKind, bool date1904)
{
    // Plain numbers take any number of decimals up to 15 significant digits. Currency takes at
    // most 4 decimals and 11 integer digits. Anything else is parsed as a double, and text that
    // does not parse is returned as it stands. A date serialDateText cannot render falls back to
    // number text.
    QString fast;
    if (styleKind == 0 && plainDecimalText(v, 1000, 15, &fast))
        return fast;
    // Currency rounds to 4 decimals, which leaves such a value as it is.
    if (styleKind == 2 && plainDecimalText(v, 4, 11, &fast))
        return fast;
    bool ok = false;
    const double x = v.trimmed().toDouble(&ok);
    if (!ok)
        return v.toString();
    if (styleKind == 1) {
        const QString d = serialDateText(x, date1904);
        if (!d.isEmpty())
            return d;
    } else if (styleKind == 2) {
        return jet::floatText(jet::roundMoney(x));
    }
    return jet::floatText(x);
}

enum class CellType { Number, Shared, InlineString, FormulaString, Boolean, Error, Date, Other };

CellType cellType(QStringView t)
{
    // A missing t means a number. Unknown types come back as Other, which readSheetCells also
    // turns into number text.
    if (t.isEmpty() || isName(t, QLatin1String("n")))
        return CellType::Number;
    if (isName(t, QLatin1String("s")))
        return CellType::Shared;
    if (isName(t, QLatin1String("inlineStr")))
        return CellType::InlineString;
    if (isName(t, QLatin1String("str")))
        return CellType::FormulaString;
    if (isName(t, QLatin1String("b")))
        return CellType::Boolean;
    if (isName(t, QLatin1String("e")))
        return CellType::Error;
    if (isName(t, QLatin1String("d")))
        return CellType::Date;
    return CellType::Other;  // read as a number, as before
}

template <class Xml>
bool readSheetCells(Xml& e, const QStringList& shared, const Styles& styles, bool date1904, SheetData* out)
{
    // Works with either reader. row and col follow the last reference seen. The text between <v>
    // and </v> builds up in value and is turned into cell text at </c>. A bad reference, a shared
    // index out of range or a reader failure gives false.
    int row = 0, col = 0;
    bool inCell = false, inValue = false;
    CellType type = CellType::Number;
    QString value, inlineText;
    int style = 0;
    bool hasInline = false;
    // Shared cells are stored by index, so the list goes in before any cell.
    out->setSharedStrings(shared);  // cells refer to them by index
    while (e.next()) {
        const auto t = e.tokenType();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = e.name();
            if (isName(n, QLatin1String("c"))) {
                const auto a = e.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    // Cells without r take the next column: in a row 3 of such cells they land at
                    // columns 1, 2, 3. With no row yet known, the sheet fails.
                    if (row < 1 || ++col > 16384)
                        return false;
                } else if (!parseRef(ref, &row, &col)) {
                    return false;
                }
                type = cellType(a.value(QLatin1String("t")));
                // A missing s reads as 0.
                style = a.value(QLatin1String("s")).toInt();
                value.truncate(0);  // keeps its buffer for the next cell
                inlineText = QString();
                hasInline = false;
                inCell = true;
                // Touched before its value is known, so empty and format-only cells still count
                // toward the used range.
                out->touch(row, col);
            } else if (isName(n, QLatin1String("row"))) {
                const QStringView r = e.attributes().value(QLatin1String("r"));
                // A row without r follows the last row seen, which may come from a cell's
                // reference.
                const int next = r.isEmpty() ? row + 1 : r.toInt();
                if (next < 1 || next > 1048576)
                    return false;
                row = next;
                col = 0;
            } else if (inCell && isName(n, QLatin1String("v"))) {
                inValue = true;
            } else if (inCell && isName(n, QLatin1String("is"))) {
                // readRichText consumes everything up to </is>, so that end tag never reaches this
                // loop.
                inlineText = readRichText(e, QLatin1StringView("is"));
                hasInline = true;
            }
        } else if (t == QXmlStreamReader::Characters) {
            // Characters outside <v>, such as a formula's text, are ignored.
            if (inValue)
                value += e.text();
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView n = e.name();
            if (isName(n, QLatin1String("v"))) {
                inValue = false;
            } else if (isName(n, QLatin1String("c")) && inCell) {
                inCell = false;
                QString text;
                if (type == CellType::InlineString) {
                    // An inline string given in <v> instead of <is> is decoded from value.
                    text = hasInline ? std::move(inlineText) : decodeEscapes(value);
                } else if (value.isEmpty()) {
                    // a formula without a stored result, or a cell with only a format
                } else if (type == CellType::Shared) {
                    bool ok = false;
                    const int i = QStringView(value).trimmed().toInt(&ok);
                    if (!ok || i < 0 || i >= shared.size())
                        return false;
                    // Stored by index only. An empty shared string sets nothing, and text stays
                    // empty.
                    if (!shared[i].isEmpty())
                        out->setShared(row, col, i);
                } else if (type == CellType::FormulaString) {
                    text = decodeEscapes(value);
                } else if (type == CellType::Boolean) {
                    // Anything other than "1" reads as False.
                    text = QStringView(value).trimmed() == QLatin1String("1") ? QStringLiteral("True")
                                                                               : QStringLiteral("False");
                } else if (type == CellType::Error) {
                    text = value;
                } else if (type == CellType::Date) {
                    text = isoDateText(value.trimmed());
                } else {
                    text = numberText(value, styles.kind(style), date1904);
                }
                if (!text.isEmpty())
                    out->set(row, col, text);
            }
        }
    }
    return !e.failed();
}

bool readSheet(zip_t* z, const QString& name, const QStringList& shared, const Styles& styles, bool date1904,
               SheetData* out)
{
    // The quick scanner goes first. If it gives up or the cells fail, out is reset, keeping only
    // its name, and the full reader's result decides. The block closes the quick scanner's zip
    // file before the part is opened again.
    const QString sheetName = out->name();
    {
        SheetXml fast(z, name);
        if (!fast.isOpen())
            return false;
        if (readSheetCells(fast, shared, styles, date1904, out) && !fast.failed())
            return true;
    }
    // Something the quick scanner does not take on (or a damaged part): the
    // full XML reader decides.
    *out = SheetData();
    out->setName(sheetName);
    EntryXml e(z, name);
    if (!e.isOpen())
        return false;
    return readSheetCells(e, shared, styles, date1904, out);
}

}  // namespace

Refusal readXlsx(const QString& path, SheetData* out)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return Refusal::Damaged;
    struct Closer {
        zip_t* z;
        // zip_discard closes the archive without writing anything back.
        ~Closer() { zip_discard(z); }
    } closer{z};

    // Zip-level passwords: not something Excel writes, but never guess.
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    // Any entry with an encryption method is refused before any XML is read.
    for (zip_int64_t i = 0; i < entries; ++i)
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            st.encryption_method != ZIP_EM_NONE)
            return Refusal::Encrypted;

    QString workbook;
    // The package relationships name the main part. With no officeDocument entry, a binary
    // workbook or a bare xl/workbook.xml is looked for.
    for (const Relation& r : readRelations(z, QStringLiteral("_rels/.rels"), QString()))
        if (r.type == QLatin1String("officeDocument"))
            workbook = r.target;
    if (workbook.isEmpty()) {
        if (zip_name_locate(z, "xl/workbook.bin", 0) >= 0)
            return Refusal::Binary;
        if (zip_name_locate(z, "xl/workbook.xml", 0) < 0)
            return Refusal::NotWorkbook;  // an OpenDocument or other zip
        workbook = QStringLiteral("xl/workbook.xml");
    }
    if (workbook.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        return Refusal::Binary;

    // The workbook's targets resolve against its own directory.
    const QHash<QString, Relation> rels = readRelations(z, relsNameOf(workbook), dirOf(workbook));
    bool date1904 = false;
    QString sheetPart, sheetName;
    {
        EntryXml e(z, workbook);
        if (!e.isOpen())
            return Refusal::Damaged;
        // The whole workbook part is read. The first sheet whose relationship is a worksheet is
        // the one read, and date1904 accepts "1" or "true".
        while (e.next()) {
            if (isStart(e, QLatin1StringView("workbookPr"))) {
                const QStringView v = e.xml.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (isStart(e, QLatin1StringView("sheet")) && sheetPart.isEmpty()) {
                const auto rel = rels.constFind(relationId(e.xml.attributes()));
                // Chart and dialog sheets are not worksheets; hidden sheets are.
                if (rel != rels.cend() && rel->type == QLatin1String("worksheet")) {
                    sheetPart = rel->target;
                    sheetName = e.xml.attributes().value(QLatin1String("name")).toString();
                }
            }
        }
        // Broken workbook XML means a damaged file.
        if (e.failed())
            return Refusal::Damaged;
    }
    if (sheetPart.isEmpty())
        return Refusal::NoSheet;

    QString stylesPart, stringsPart;
    for (const Relation& r : rels) {
        if (r.type == QLatin1String("styles"))
            stylesPart = r.target;
        else if (r.type == QLatin1String("sharedStrings"))
            stringsPart = r.target;
    }
    // Without a styles part every cell is read as a plain number.
    const Styles styles = stylesPart.isEmpty() ? Styles() : readStyles(z, stylesPart);
    QStringList shared;
    // A missing shared strings part leaves the list empty. A broken one means damage.
    if (!stringsPart.isEmpty() && !readSharedStrings(z, stringsPart, &shared))
        return Refusal::Damaged;
    // The name is set first, and readSheet keeps it across its fallback.
    out->setName(sheetName);
    if (!readSheet(z, sheetPart, shared, styles, date1904, out))
        return Refusal::Damaged;
    return Refusal::None;
}

}  // namespace excel::detail
