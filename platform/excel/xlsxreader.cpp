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

#include <cmath>
#include <vector>

namespace excel::detail {

namespace {

// One zip entry fed to an XML reader in pieces.
class EntryXml {
public:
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

    QXmlStreamReader xml;

private:
    void feed()
    {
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

bool isStart(const EntryXml& e, QLatin1StringView name)
{
    return e.xml.tokenType() == QXmlStreamReader::StartElement && e.xml.name() == name;
}

bool isEnd(const EntryXml& e, QLatin1StringView name)
{
    return e.xml.tokenType() == QXmlStreamReader::EndElement && e.xml.name() == name;
}

// The r:id of an element: an attribute called id in the relationships namespace.
QString relationId(const QXmlStreamAttributes& attrs)
{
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
    return slash < 0 ? QString() : name.left(slash);
}

QHash<QString, Relation> readRelations(zip_t* z, const QString& relsName, const QString& baseDir)
{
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
    const QString dir = dirOf(part);
    const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// Excel writes characters XML cannot carry as _xHHHH_.
QString decodeEscapes(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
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
QString readRichText(EntryXml& e, QLatin1StringView endName)
{
    QString text;
    int phonetic = 0;
    bool inT = false;
    while (e.next()) {
        const auto t = e.xml.tokenType();
        if (t == QXmlStreamReader::StartElement) {
            if (e.xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (e.xml.name() == QLatin1String("t") && !phonetic)
                inT = true;
        } else if (t == QXmlStreamReader::EndElement) {
            if (e.xml.name() == endName)
                break;
            if (e.xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (e.xml.name() == QLatin1String("t"))
                inT = false;
        } else if (t == QXmlStreamReader::Characters && inT) {
            text += e.xml.text();
        }
    }
    return decodeEscapes(text);
}

struct Styles {
    std::vector<int> xfFormat;       // cellXfs index -> number format id
    QHash<int, QString> customCodes; // number format id -> code
    std::vector<char> xfKind;        // cellXfs index -> kind, worked out once
    bool isDate(int xf) const { return kind(xf) == 1; }
    bool isCurrency(int xf) const { return kind(xf) == 2; }
    // 1 date, 2 currency, 0 anything else.
    int kind(int xf) const
    {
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
        return jet::floatText(std::nearbyint(x * 10000) / 10000);
    }
    return jet::floatText(x);
}

enum class CellType { Number, Shared, InlineString, FormulaString, Boolean, Error, Date, Other };

CellType cellType(QStringView t)
{
    if (t.isEmpty() || t == QLatin1String("n"))
        return CellType::Number;
    if (t == QLatin1String("s"))
        return CellType::Shared;
    if (t == QLatin1String("inlineStr"))
        return CellType::InlineString;
    if (t == QLatin1String("str"))
        return CellType::FormulaString;
    if (t == QLatin1String("b"))
        return CellType::Boolean;
    if (t == QLatin1String("e"))
        return CellType::Error;
    if (t == QLatin1String("d"))
        return CellType::Date;
    return CellType::Other;  // read as a number, as before
}

bool readSheet(zip_t* z, const QString& name, const QStringList& shared, const Styles& styles, bool date1904,
               SheetData* out)
{
    EntryXml e(z, name);
    if (!e.isOpen())
        return false;
    int row = 0, col = 0;
    bool inCell = false, inValue = false;
    CellType type = CellType::Number;
    QString value, inlineText;
    int style = 0;
    bool hasInline = false;
    while (e.next()) {
        const auto t = e.xml.tokenType();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = e.xml.name();
            if (n == QLatin1String("c")) {
                const QXmlStreamAttributes a = e.xml.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    if (row < 1 || ++col > 16384)
                        return false;
                } else if (!parseRef(ref, &row, &col)) {
                    return false;
                }
                type = cellType(a.value(QLatin1String("t")));
                style = a.value(QLatin1String("s")).toInt();
                value.truncate(0);  // keeps its buffer for the next cell
                inlineText = QString();
                hasInline = false;
                inCell = true;
                out->touch(row, col);
            } else if (n == QLatin1String("row")) {
                const QStringView r = e.xml.attributes().value(QLatin1String("r"));
                const int next = r.isEmpty() ? row + 1 : r.toInt();
                if (next < 1 || next > 1048576)
                    return false;
                row = next;
                col = 0;
            } else if (inCell && n == QLatin1String("v")) {
                inValue = true;
            } else if (inCell && n == QLatin1String("is")) {
                inlineText = readRichText(e, QLatin1StringView("is"));
                hasInline = true;
            }
        } else if (t == QXmlStreamReader::Characters) {
            if (inValue)
                value += e.xml.text();
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView n = e.xml.name();
            if (n == QLatin1String("v")) {
                inValue = false;
            } else if (n == QLatin1String("c") && inCell) {
                inCell = false;
                QString text;
                if (type == CellType::InlineString) {
                    text = hasInline ? std::move(inlineText) : decodeEscapes(value);
                } else if (value.isEmpty()) {
                    // a formula without a stored result, or a cell with only a format
                } else if (type == CellType::Shared) {
                    bool ok = false;
                    const int i = QStringView(value).trimmed().toInt(&ok);
                    if (!ok || i < 0 || i >= shared.size())
                        return false;
                    text = shared[i];
                } else if (type == CellType::FormulaString) {
                    text = decodeEscapes(value);
                } else if (type == CellType::Boolean) {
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

}  // namespace

Refusal readXlsx(const QString& path, SheetData* out)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return Refusal::Damaged;
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    // Zip-level passwords: not something Excel writes, but never guess.
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < entries; ++i)
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            st.encryption_method != ZIP_EM_NONE)
            return Refusal::Encrypted;

    QString workbook;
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

    const QHash<QString, Relation> rels = readRelations(z, relsNameOf(workbook), dirOf(workbook));
    bool date1904 = false;
    QString sheetPart, sheetName;
    {
        EntryXml e(z, workbook);
        if (!e.isOpen())
            return Refusal::Damaged;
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
    const Styles styles = stylesPart.isEmpty() ? Styles() : readStyles(z, stylesPart);
    QStringList shared;
    if (!stringsPart.isEmpty() && !readSharedStrings(z, stringsPart, &shared))
        return Refusal::Damaged;
    out->setName(sheetName);
    if (!readSheet(z, sheetPart, shared, styles, date1904, out))
        return Refusal::Damaged;
    return Refusal::None;
}

}  // namespace excel::detail
