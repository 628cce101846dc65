#include "platform/os/inifile.h"

#include "platform/os/savefile.h"
#include "platform/os/syserror.h"

#include <QFile>
#include <QStringDecoder>

#include <limits>

namespace os {

namespace {

// The file as lines; the line ending and a leading byte-order mark are kept so a
// rewrite changes only what the call asked for. A file that is not UTF-8 is read
// in GB18030, the code page Chinese Windows editors write; a rewrite then writes
// it as UTF-8.
struct Lines {
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool bom = false;
    // Bytes neither decoding reads (or a file that cannot be read at all): reads
    // make the best of it, but a rewrite would lose them, so none is made.
    bool unreadable = false;
    QString why;  // of an unreadable file, in the user's words
};

// True when the whole of data decodes without error; *text is the decoder's
// reading either way (none when the code page is not available).
bool decodes(const QByteArray& data, QStringDecoder decoder, QString* text)
{
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(data);
    return !decoder.hasError();
}

Lines load(const QString& path)
{
    Lines doc;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        doc.unreadable = f.exists();
        doc.why = systemErrorText(f.errorString());
        return doc;
    }
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) {
        doc.bom = true;
        data.remove(0, 3);
    }
    if (data.contains("\r\n"))
        doc.eol = QStringLiteral("\r\n");
    constexpr auto whole = QStringConverter::Flag::Stateless;  // a cut-off last character is an error
    QString text;
    if (!decodes(data, QStringDecoder(QStringDecoder::Utf8, whole), &text)) {
        // With a byte-order mark the file says it is UTF-8.
        QString legacy;
        doc.unreadable = doc.bom || !decodes(data, QStringDecoder("GB18030", whole), &legacy);
        if (doc.unreadable)
            doc.why = QStringLiteral("文件中有无法识别的文字，改写会丢失它们");
        if (!legacy.isNull())
            text = legacy;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.isEmpty())
        return doc;
    doc.lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        doc.lines.removeLast();
    return doc;
}

// Writes the lines over the file, whole or not at all. An empty text when
// written, else why not.
QString save(const QString& path, const Lines& doc)
{
    if (doc.unreadable)
        return doc.why.isEmpty() ? QStringLiteral("无法读取原有的文件") : doc.why;
    QByteArray out;
    if (doc.bom)
        out += "\xEF\xBB\xBF";
    for (const QString& line : doc.lines) {
        out += line.toUtf8();
        out += doc.eol.toLatin1();
    }
    SaveFile f(path);
    if (f.open() && f.write(out) == out.size() && f.commit())
        return {};
    return f.errorReason();
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        close = t.size();
    QString name = t.mid(1, close - 1).trimmed();
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// Key and value of a "key=value" line; false for comments and other lines.
bool keyOf(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString k = t.left(eq).trimmed();
    if (k.isEmpty())
        return false;
    if (key)
        *key = k;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

struct Range {
    int header = -1;  // line of "[section]", -1 when the section is missing
    int end = 0;      // first line after the section
};

Range findSection(const QStringList& lines, const QString& section)
{
    Range r;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(name, section))
            r.header = i;
    }
    r.end = lines.size();
    return r;
}

int findKey(const QStringList& lines, const Range& r, const QString& key, QString* value = nullptr)
{
    if (r.header < 0)
        return -1;
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k;
        if (keyOf(lines[i], &k, value) && sameName(k, key))
            return i;
    }
    return -1;
}

// Integer text as the class library's StrToIntDef reads it.
bool parseInteger(const QString& text, int* out)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return false;
    }
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;
    *out = int(signedValue);
    return true;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {}

bool IniFile::saved(const QString& why)
{
    errorReason_ = why;
    return why.isEmpty();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Lines doc = load(path_);
    QString value;
    if (findKey(doc.lines, findSection(doc.lines, section), key, &value) < 0)
        return def;
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    int v = 0;
    return parseInteger(readString(section, key, QString()), &v) ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Lines doc = load(path_);
    const Range r = findSection(doc.lines, section);
    const int at = findKey(doc.lines, r, key);
    if (at >= 0) {
        QString stored;
        keyOf(doc.lines[at], &stored, nullptr);
        doc.lines[at] = stored + QLatin1Char('=') + value;
    } else if (r.header >= 0) {
        // After the section's last non-blank line, so the blank line before the
        // next section stays where it was.
        int insertAt = r.header + 1;
        for (int i = r.end - 1; i > r.header; --i) {
            if (!doc.lines[i].trimmed().isEmpty()) {
                insertAt = i + 1;
                break;
            }
        }
        doc.lines.insert(insertAt, key + QLatin1Char('=') + value);
    } else {
        if (!doc.lines.isEmpty() && !doc.lines.last().trimmed().isEmpty())
            doc.lines.append(QString());
        doc.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        doc.lines.append(key + QLatin1Char('=') + value);
    }
    return saved(save(path_, doc));
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const
{
    const Lines doc = load(path_);
    return findSection(doc.lines, section).header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Lines doc = load(path_);
    return findKey(doc.lines, findSection(doc.lines, section), key) >= 0;
}

QStringList IniFile::readSection(const QString& section) const
{
    const Lines doc = load(path_);
    const Range r = findSection(doc.lines, section);
    QStringList keys;
    if (r.header < 0)
        return keys;
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k;
        if (keyOf(doc.lines[i], &k, nullptr))
            keys.append(k);
    }
    return keys;
}

bool IniFile::eraseSection(const QString& section)
{
    Lines doc = load(path_);
    const Range r = findSection(doc.lines, section);
    if (r.header < 0)
        return saved({});
    doc.lines.erase(doc.lines.begin() + r.header, doc.lines.begin() + r.end);
    // The last section gone: no blank lines left hanging at the end.
    if (r.header == doc.lines.size())
        while (!doc.lines.isEmpty() && doc.lines.last().trimmed().isEmpty())
            doc.lines.removeLast();
    return saved(save(path_, doc));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Lines doc = load(path_);
    const int at = findKey(doc.lines, findSection(doc.lines, section), key);
    if (at < 0)
        return saved({});
    doc.lines.removeAt(at);
    return saved(save(path_, doc));
}

}  // namespace os
