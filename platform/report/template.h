// A report template: page settings, bands and the objects on them. Plain data;
// kept in a readable JSON file of our own. Lengths are mm, font sizes points.
//
//   {"format": "brimvale-report", "version": 1,
//    "page": {"paper": "A4", "width": 210, "height": 297, "orientation": "portrait",
//             "margins": [left, top, right, bottom]},
//    "bands": [{"type": "MasterData", "name": "MasterData1", "height": 6,
//               "dataset": "RMDBDataSet1",
//               "objects": [{"type": "Memo", "name": "Memo1", "rect": [x, y, w, h],
//                            "text": "[RMDBDataSet1.\"合计\"]", "format": "0.00",
//                            "font": {"family": "Noto Sans CJK SC", "size": 10, "bold": true},
//                            "align": "right", "valign": "center", "wordWrap": true,
//                            "stretch": true, "frame": {"sides": ["left", "bottom"], "width": 0.2}}]}]}
//
// Band types are the names of BandType; a DetailData band has "masterLink"
// ("detailField=masterField;..."), a GroupHeader "condition", a GroupFooter
// "group" (its header's name), MasterData and GroupHeader "startNewPage",
// MasterData "reprint". Object
// types: Memo, Line, Frame, Picture ("png": base64), Barcode ("symbology",
// "showText", its data in "text").
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace report {

enum class BandType {
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // top of every page
    GroupHeader,   // when its condition changes between master rows
    MasterData,    // once per row of its dataset
    DetailHeader,  // before the detail rows of each master row
    DetailData,    // once per detail row linked to the current master row
    DetailFooter,  // after the detail rows of each master row
    GroupFooter,   // closes its group header
    Summary,       // once, after the last row
    PageFooter,    // bottom of every page
};

enum class ObjectKind { Memo, Line, Frame, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
    QString family = QStringLiteral("Noto Sans CJK SC");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// Which sides of an object's rectangle get a line, and how wide (mm).
struct FrameSpec {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameSpec&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF rect;  // within its band, mm

    // Memo: text with [expressions]; also the barcode's data.
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool wordWrap = false;
    bool stretch = false;     // grows (and grows its band) to fit its text
    QString displayFormat;    // for numbers, e.g. "0.00"; empty: as the value reads
    FrameSpec frame;
    QColor color = Qt::black;

    // Line: from the top-left to the bottom-right corner of rect; a zero height
    // or width gives a straight line. Its width is frame.width.

    // Picture: embedded, never read from a path at print time.
    QImage picture;
    bool keepAspect = true;

    // Barcode: zint's symbology name, e.g. "Code128", "QRCode", "EAN13".
    QString symbology = QStringLiteral("Code128");
    bool showText = true;

    // The memo's text with its lines as set: CR, LF or CRLF start a new line.
    void setText(const QString& s);
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10;  // mm
    QString dataset;     // MasterData, DetailData: the alias whose rows drive it
    // DetailData: "detailField=masterField", several joined by ';'.
    QString masterLink;
    // GroupHeader: the expression whose change starts a new group.
    QString condition;
    // GroupFooter: the name of the group header it closes.
    QString group;
    // MasterData, GroupHeader: each instance but the first starts a new page.
    bool startNewPage = false;
    // MasterData: printed again, with the detail header, at the top of a page
    // its detail rows run onto.
    bool reprint = false;
    std::vector<ReportObject> objects;
};

struct PageSettings {
    QString paper = QStringLiteral("A4");  // A4, A5, B5, Letter or Custom
    double width = 210, height = 297;      // portrait size, mm
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    bool operator==(const PageSettings&) const = default;
};

class Template {
public:
    PageSettings page;
    std::vector<Band> bands;  // in order of appearance within each kind

    bool isEmpty() const { return bands.empty(); }
    void clear() { *this = Template(); }

    // Objects and bands share one name space.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;
    Band* findBand(const QString& name);
    const Band* findBand(const QString& name) const;
    Band* bandOf(const ReportObject* o);
    bool nameTaken(const QString& name) const;
    // "Memo1", "Memo2", ... the first free one with that stem.
    QString freeName(const QString& stem) const;
    // Names used twice or empty; empty result when all are unique.
    QStringList nameProblems() const;

    // JSON text and files. fromJson and load leave *this untouched on failure.
    QByteArray toJson() const;
    bool fromJson(const QByteArray& json, QString* error);
    bool load(const QString& path, QString* error);
    bool save(const QString& path, QString* error) const;  // whole file or nothing
};

QString bandTypeName(BandType t);
bool bandTypeFromName(const QString& s, BandType* t);
QString objectKindName(ObjectKind k);
// The barcode kinds a template may name.
QStringList barcodeSymbologies();

}  // namespace report
