/*
 * Reads and writes report templates as JSON and provides the name lookups used on them. toJson()
 * writes a root with a format tag and version, the page settings, and every band with its objects.
 * fromJson() parses into a fresh Template and checks the paper, bands, objects and names, and only
 * then replaces *this, so a failed read leaves the current template untouched. load() adds file
 * checks in front of fromJson(), and save() writes through os::SaveFile. Lookups by name ignore
 * case, matching the case-folded duplicate check in nameProblems().
 */
#include "platform/report/template.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "platform/os/savefile.h"
#include "platform/os/syserror.h"

namespace report {

namespace {

// fromJson() rejects any root whose format is not this tag and any version above kVersion; lower
// or missing versions are read.
const char* const kFormat = "brimvale-report";
constexpr int kVersion = 1;

struct BandName {
    BandType type;
    const char* name;
};
// Sets the names bands are stored under in the file; bandTypeFromName() accepts only these exact
// names, so a file using any other name fails to load.
const BandName kBandNames[] = {
    {BandType::ReportTitle, "ReportTitle"}, {BandType::PageHeader, "PageHeader"},
    {BandType::GroupHeader, "GroupHeader"}, {BandType::MasterData, "MasterData"},
    {BandType::DetailHeader, "DetailHeader"}, {BandType::DetailData, "DetailData"},
    {BandType::DetailFooter, "DetailFooter"}, {BandType::GroupFooter, "GroupFooter"},
    {BandType::Summary, "Summary"}, {BandType::PageFooter, "PageFooter"},
};

// Indexed by ObjectKind's numeric value in objectKindName() and objectFrom(), so the order must
// follow the enum; objectFrom() looks at exactly five entries.
const char* const kKindNames[] = {"Memo", "Line", "Frame", "Picture", "Barcode"};

// The writers and readers are paired: hFrom reads any unknown or missing value as Left and vFrom
// as Center, the same values the writers use as their fallback.
QString hName(HAlign a)
{
    return a == HAlign::Center ? QStringLiteral("center") : a == HAlign::Right ? QStringLiteral("right") : QStringLiteral("left");
}
QString vName(VAlign a)
{
    return a == VAlign::Top ? QStringLiteral("top") : a == VAlign::Bottom ? QStringLiteral("bottom") : QStringLiteral("center");
}
HAlign hFrom(const QString& s)
{
    return s == QLatin1String("center") ? HAlign::Center : s == QLatin1String("right") ? HAlign::Right : HAlign::Left;
}
VAlign vFrom(const QString& s)
{
    return s == QLatin1String("top") ? VAlign::Top : s == QLatin1String("bottom") ? VAlign::Bottom : VAlign::Center;
}

// A rectangle is written as the array [x, y, width, height].
QJsonArray rectJson(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Accepts exactly four numbers with a width and height of zero or more; the rectangle is stored
// before the size check, so a false return for a negative size still leaves it in *r.
bool rectFrom(const QJsonValue& v, QRectF* r)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    for (const auto& x : a)
        if (!x.isDouble())
            return false;
    *r = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return r->width() >= 0 && r->height() >= 0;
}

// Writes only what the object's kind uses: text and font for memos and barcodes, alignment and
// format for memos only, picture data for pictures. Color is left out when black, and wordWrap,
// stretch, bold, italic and underline are left out when false, which the reader turns back into
// false.
QJsonObject objectJson(const ReportObject& o)
{
    QJsonObject j;
    j[QStringLiteral("type")] = objectKindName(o.kind);
    j[QStringLiteral("name")] = o.name;
    j[QStringLiteral("rect")] = rectJson(o.rect);
    QJsonObject frame;
    QJsonArray sides;
    if (o.frame.left) sides.append(QStringLiteral("left"));
    if (o.frame.top) sides.append(QStringLiteral("top"));
    if (o.frame.right) sides.append(QStringLiteral("right"));
    if (o.frame.bottom) sides.append(QStringLiteral("bottom"));
    frame[QStringLiteral("sides")] = sides;
    frame[QStringLiteral("width")] = o.frame.width;
    j[QStringLiteral("frame")] = frame;
    if (o.color != QColor(Qt::black))
        j[QStringLiteral("color")] = o.color.name();
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::Barcode: {
        j[QStringLiteral("text")] = o.text;
        QJsonObject f;
        f[QStringLiteral("family")] = o.font.family;
        f[QStringLiteral("size")] = o.font.size;
        if (o.font.bold) f[QStringLiteral("bold")] = true;
        if (o.font.italic) f[QStringLiteral("italic")] = true;
        if (o.font.underline) f[QStringLiteral("underline")] = true;
        j[QStringLiteral("font")] = f;
        // Barcodes share the text and font but stop before the memo-only alignment and format
        // keys.
        if (o.kind == ObjectKind::Barcode) {
            j[QStringLiteral("symbology")] = o.symbology;
            j[QStringLiteral("showText")] = o.showText;
            break;
        }
        j[QStringLiteral("align")] = hName(o.hAlign);
        j[QStringLiteral("valign")] = vName(o.vAlign);
        if (o.wordWrap) j[QStringLiteral("wordWrap")] = true;
        if (o.stretch) j[QStringLiteral("stretch")] = true;
        if (!o.displayFormat.isEmpty()) j[QStringLiteral("format")] = o.displayFormat;
        break;
    }
    case ObjectKind::Picture: {
        // The picture is stored as base64 PNG text; a null picture gives an empty string, which
        // objectFrom() reads back as no picture.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!o.picture.isNull())
            o.picture.save(&buf, "PNG");
        j[QStringLiteral("png")] = QString::fromLatin1(png.toBase64());
        j[QStringLiteral("keepAspect")] = o.keepAspect;
        break;
    }
    case ObjectKind::Line:
    case ObjectKind::Frame:
        break;
    }
    return j;
}

// Fills *o from one JSON object, leaving fields whose key is missing at the defaults below; false
// with *error set when the type is unknown, the rect is invalid or the PNG data cannot be decoded.
bool objectFrom(const QJsonObject& j, ReportObject* o, QString* error)
{
    const QString type = j.value(QStringLiteral("type")).toString();
    bool known = false;
    // The index of the matching name becomes the ObjectKind, e.g. "Frame" at index 2 gives
    // ObjectKind(2).
    for (int k = 0; k < 5; ++k)
        if (type == QLatin1String(kKindNames[k])) {
            o->kind = ObjectKind(k);
            known = true;
        }
    // The name is read before the type check so that the error message can name the object.
    o->name = j.value(QStringLiteral("name")).toString();
    if (!known) {
        *error = QStringLiteral("对象 %1 的类型“%2”无法识别").arg(o->name, type);
        return false;
    }
    if (!rectFrom(j.value(QStringLiteral("rect")), &o->rect)) {
        *error = QStringLiteral("对象 %1 的位置无效").arg(o->name);
        return false;
    }
    const QJsonObject frame = j.value(QStringLiteral("frame")).toObject();
    for (const auto& s : frame.value(QStringLiteral("sides")).toArray()) {
        const QString side = s.toString();
        if (side == QLatin1String("left")) o->frame.left = true;
        else if (side == QLatin1String("top")) o->frame.top = true;
        else if (side == QLatin1String("right")) o->frame.right = true;
        else if (side == QLatin1String("bottom")) o->frame.bottom = true;
    }
    // A missing frame width reads as 0.2; sides that are not listed keep their values in *o.
    o->frame.width = frame.value(QStringLiteral("width")).toDouble(0.2);
    if (j.contains(QStringLiteral("color")))
        o->color = QColor(j.value(QStringLiteral("color")).toString());
    // A color string that does not parse gives an invalid QColor, which falls back to black.
    if (!o->color.isValid())
        o->color = Qt::black;
    o->text = j.value(QStringLiteral("text")).toString();
    // A missing font object keeps the font in *o as it was; a present one sets bold, italic and
    // underline to false unless listed, and a size of zero or less becomes 10.
    const QJsonObject f = j.value(QStringLiteral("font")).toObject();
    if (!f.isEmpty()) {
        o->font.family = f.value(QStringLiteral("family")).toString(o->font.family);
        o->font.size = f.value(QStringLiteral("size")).toDouble(o->font.size);
        o->font.bold = f.value(QStringLiteral("bold")).toBool();
        o->font.italic = f.value(QStringLiteral("italic")).toBool();
        o->font.underline = f.value(QStringLiteral("underline")).toBool();
        if (o->font.size <= 0)
            o->font.size = 10;
    }
    // These keys are read for every kind; for kinds that never write them they take their
    // defaults, and showText and keepAspect default to true.
    o->hAlign = hFrom(j.value(QStringLiteral("align")).toString());
    o->vAlign = vFrom(j.value(QStringLiteral("valign")).toString());
    o->wordWrap = j.value(QStringLiteral("wordWrap")).toBool();
    o->stretch = j.value(QStringLiteral("stretch")).toBool();
    o->displayFormat = j.value(QStringLiteral("format")).toString();
    o->symbology = j.value(QStringLiteral("symbology")).toString(o->symbology);
    o->showText = j.value(QStringLiteral("showText")).toBool(true);
    o->keepAspect = j.value(QStringLiteral("keepAspect")).toBool(true);
    if (o->kind == ObjectKind::Picture) {
        // An empty or missing png value leaves the picture unset rather than failing the load.
        const QByteArray png = QByteArray::fromBase64(j.value(QStringLiteral("png")).toString().toLatin1());
        if (!png.isEmpty() && !o->picture.loadFromData(png, "PNG")) {
            *error = QStringLiteral("图片 %1 无法读取").arg(o->name);
            return false;
        }
    }
    return true;
}

}  // namespace

// CRLF is replaced first, then any lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
void ReportObject::setText(const QString& s)
{
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = t;
}

// An unknown type gives an empty string, which bandTypeFromName() does not accept when the file is
// read back.
QString bandTypeName(BandType t)
{
    for (const auto& b : kBandNames)
        if (b.type == t)
            return QString::fromLatin1(b.name);
    return {};
}

bool bandTypeFromName(const QString& s, BandType* t)
{
    for (const auto& b : kBandNames)
        if (s == QLatin1String(b.name)) {
            *t = b.type;
            return true;
        }
    return false;
}

QString objectKindName(ObjectKind k)
{
    return QString::fromLatin1(kKindNames[int(k)]);
}

// The first match in band order wins, compared without regard to case.
ReportObject* Template::findObject(const QString& name)
{
    for (Band& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const ReportObject* Template::findObject(const QString& name) const
{
    // Shares the non-const lookup, which only searches and changes nothing.
    return const_cast<Template*>(this)->findObject(name);
}

Band* Template::findBand(const QString& name)
{
    for (Band& b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band* Template::findBand(const QString& name) const
{
    return const_cast<Template*>(this)->findBand(name);
}

// Matches by address, so o must point into this template's own bands; a copy of an object finds no
// band.
Band* Template::bandOf(const ReportObject* o)
{
    for (Band& b : bands)
        for (const ReportObject& x : b.objects)
            if (&x == o)
                return &b;
    return nullptr;
}

// Objects and bands share one name space: a band named like an object makes that name taken.
bool Template::nameTaken(const QString& name) const
{
    return findObject(name) || findBand(name);
}

// Tries stem1, stem2 and so on and returns the first name not taken; with Memo1 and Memo2 taken,
// freeName("Memo") gives Memo3.
QString Template::freeName(const QString& stem) const
{
    for (int i = 1;; ++i) {
        const QString n = stem + QString::number(i);
        if (!nameTaken(n))
            return n;
    }
}

// Collects, in band order, one message for each blank name and one for each repeat of a name
// already seen, ignoring case; an empty list means the names are usable. Bands and objects are
// checked together, so a band and a memo both named Total count as a duplicate.
QStringList Template::nameProblems() const
{
    QStringList problems;
    QSet<QString> seen;
    auto check = [&](const QString& n) {
        if (n.trimmed().isEmpty()) {
            problems << QStringLiteral("有对象没有名称");
            return;
        }
        const QString key = n.toCaseFolded();
        if (seen.contains(key))
            problems << QStringLiteral("名称 %1 重复").arg(n);
        seen.insert(key);
    };
    for (const Band& b : bands) {
        check(b.name);
        for (const ReportObject& o : b.objects)
            check(o.name);
    }
    return problems;
}

QByteArray Template::toJson() const
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormat);
    root[QStringLiteral("version")] = kVersion;
    QJsonObject p;
    p[QStringLiteral("paper")] = page.paper;
    p[QStringLiteral("width")] = page.width;
    p[QStringLiteral("height")] = page.height;
    p[QStringLiteral("orientation")] = page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    // Margins are written as an array in left, top, right, bottom order, which fromJson() reads
    // back in the same order.
    p[QStringLiteral("margins")] = QJsonArray{page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
    root[QStringLiteral("page")] = p;
    QJsonArray bandArray;
    for (const Band& b : bands) {
        QJsonObject j;
        j[QStringLiteral("type")] = bandTypeName(b.type);
        j[QStringLiteral("name")] = b.name;
        j[QStringLiteral("height")] = b.height;
        if (!b.dataset.isEmpty()) j[QStringLiteral("dataset")] = b.dataset;
        if (!b.masterLink.isEmpty()) j[QStringLiteral("masterLink")] = b.masterLink;
        if (!b.condition.isEmpty()) j[QStringLiteral("condition")] = b.condition;
        if (!b.group.isEmpty()) j[QStringLiteral("group")] = b.group;
        if (b.startNewPage) j[QStringLiteral("startNewPage")] = true;
        if (b.reprint) j[QStringLiteral("reprint")] = true;
        QJsonArray objs;
        for (const ReportObject& o : b.objects)
            objs.append(objectJson(o));
        j[QStringLiteral("objects")] = objs;
        bandArray.append(j);
    }
    root[QStringLiteral("bands")] = bandArray;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool Template::fromJson(const QByteArray& json, QString* error)
{
    // The err reference lets every failure path write its message whether or not the caller passed
    // an error pointer.
    QString dummy;
    QString& err = error ? *error : dummy;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject()) {
        err = QStringLiteral("不是报表模板文件（%1）").arg(pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        err = QStringLiteral("不是报表模板文件");
        return false;
    }
    // A file whose version is newer than kVersion is refused as a whole rather than read in part.
    if (root.value(QStringLiteral("version")).toInt() > kVersion) {
        err = QStringLiteral("模板文件版本 %1 太新，本程序不能读取").arg(root.value(QStringLiteral("version")).toInt());
        return false;
    }
    // Everything is read into t, starting from its defaults; *this changes only after every check
    // has passed.
    Template t;
    const QJsonObject p = root.value(QStringLiteral("page")).toObject();
    t.page.paper = p.value(QStringLiteral("paper")).toString(t.page.paper);
    t.page.width = p.value(QStringLiteral("width")).toDouble(t.page.width);
    t.page.height = p.value(QStringLiteral("height")).toDouble(t.page.height);
    t.page.landscape = p.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    const QJsonArray m = p.value(QStringLiteral("margins")).toArray();
    // Margins are taken only from an array of four; any other shape keeps the default margins.
    if (m.size() == 4) {
        t.page.marginLeft = m[0].toDouble();
        t.page.marginTop = m[1].toDouble();
        t.page.marginRight = m[2].toDouble();
        t.page.marginBottom = m[3].toDouble();
    }
    // Paper sides must lie between 20 and 2000, margins must not be negative, and the margins must
    // leave room on both axes; if pageWidth() is 210, left and right margins of 100 and 110 are
    // refused because they add up to 210.
    if (t.page.width < 20 || t.page.height < 20 || t.page.width > 2000 || t.page.height > 2000 ||
        t.page.marginLeft < 0 || t.page.marginTop < 0 || t.page.marginRight < 0 || t.page.marginBottom < 0 ||
        t.page.marginLeft + t.page.marginRight >= t.page.pageWidth() ||
        t.page.marginTop + t.page.marginBottom >= t.page.pageHeight()) {
        err = QStringLiteral("纸张设置无效");
        return false;
    }
    for (const auto& bv : root.value(QStringLiteral("bands")).toArray()) {
        const QJsonObject j = bv.toObject();
        Band b;
        b.name = j.value(QStringLiteral("name")).toString();
        // The name is read first so that the type error can name the band.
        if (!bandTypeFromName(j.value(QStringLiteral("type")).toString(), &b.type)) {
            err = QStringLiteral("栏 %1 的类型无法识别").arg(b.name);
            return false;
        }
        // A missing height keeps the Band default; a negative one fails the whole read.
        b.height = j.value(QStringLiteral("height")).toDouble(b.height);
        if (b.height < 0) {
            err = QStringLiteral("栏 %1 的高度无效").arg(b.name);
            return false;
        }
        b.dataset = j.value(QStringLiteral("dataset")).toString();
        b.masterLink = j.value(QStringLiteral("masterLink")).toString();
        b.condition = j.value(QStringLiteral("condition")).toString();
        b.group = j.value(QStringLiteral("group")).toString();
        b.startNewPage = j.value(QStringLiteral("startNewPage")).toBool();
        b.reprint = j.value(QStringLiteral("reprint")).toBool();
        // The first bad object stops the read, with objectFrom() having already written its
        // message into err.
        for (const auto& ov : j.value(QStringLiteral("objects")).toArray()) {
            ReportObject o;
            if (!objectFrom(ov.toObject(), &o, &err))
                return false;
            b.objects.push_back(std::move(o));
        }
        t.bands.push_back(std::move(b));
    }
    // Blank and duplicate names are refused, with all of the problems reported together in one
    // message.
    const QStringList problems = t.nameProblems();
    if (!problems.isEmpty()) {
        err = problems.join(QStringLiteral("；"));
        return false;
    }
    *this = std::move(t);
    return true;
}

bool Template::load(const QString& path, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    QFile f(path);
    // Existence is checked first so a missing file gets its own message instead of a general open
    // failure.
    if (!QFileInfo::exists(path)) {
        err = QStringLiteral("报表模板文件 %1 不存在").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        err = QStringLiteral("报表模板文件 %1 无法打开：%2")
                  .arg(QDir::toNativeSeparators(path), os::systemErrorText(f.errorString()));
        return false;
    }
    QString why;
    // fromJson() leaves this template unchanged on failure, so a failed load keeps the template
    // that was already here.
    if (!fromJson(f.readAll(), &why)) {
        err = QStringLiteral("报表模板文件 %1 无法读取：%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

bool Template::save(const QString& path, QString* error) const
{
    // commit() is reached only after open and a full-length write both succeed; a failure at any
    // step reports f.errorReason() with the path.
    os::SaveFile f(path);
    const QByteArray json = toJson();
    if (f.open() && f.write(json) == json.size() && f.commit())
        return true;
    if (error)
        *error = QStringLiteral("报表模板文件 %1 无法保存：%2").arg(QDir::toNativeSeparators(path), f.errorReason());
    return false;
}

}  // namespace report
