// A prepared page, independent of any device: placed text, lines, rectangles and
// pictures in mm from the page's top-left corner.
#pragma once

#include "platform/report/template.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

struct TextRun {
    QPointF baseline;  // left end of the baseline, mm
    double width = 0;  // mm
    QString text;
};

struct PageItem {
    enum Kind { Text, Line, Rect, Bar, Image };
    Kind kind = Text;
    QString object;  // the template object that made it
    QRectF rect;     // mm; Text: the memo's box (runs are clipped to it)

    // Text
    QString text;    // the memo's whole text, lines joined by '\n'
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    QColor color = Qt::black;
    std::vector<TextRun> runs;
    FrameSpec frame;  // Text and Rect: the sides drawn around rect

    // Line
    QPointF p1, p2;
    double lineWidth = 0.2;  // mm

    // Image
    QImage image;
    bool keepAspect = true;
};

struct Page {
    QSizeF size;  // mm
    std::vector<PageItem> items;

    // Texts of the memos in the order they were placed.
    QStringList texts() const;
    // The first item made by that object, or null.
    const PageItem* find(const QString& object) const;
    std::vector<const PageItem*> findAll(const QString& object) const;
};

struct FontCache;

// One paragraph plainly on one line of a memo: its characters' added advances,
// with room for kerning and the last glyph's overhang, within the width. The
// font is found once, so a list's cells are checked row after row without
// laying anything out.
class LineFit {
public:
    LineFit(const FontSpec& f, double width);  // width in mm
    // True only when the layout gives the text one line: no line break in it, and
    // only characters that take their own advance. False says nothing.
    bool oneLine(QStringView text) const;
    double room() const { return room_; }  // font units
    double slack() const { return slack_; }

private:
    const FontCache* font_;
    double room_ = 0, slack_ = 0, kerning_ = 0;
};

// Text measuring in mm, the same for laying out and for painting. A font's pixel
// size is set in hundredths of a mm.
class TextMetrics {
public:
    static QFont font(const FontSpec& f);
    static double lineHeight(const FontSpec& f);
    static double ascent(const FontSpec& f);
    static double width(const FontSpec& f, const QString& text);
    // Lines of one paragraph broken to fit width (mm); one line when not wrapping.
    static std::vector<std::pair<QString, double>> breakLines(const FontSpec& f, const QString& paragraph,
                                                              double width, bool wrap);
    // How many lines breakLines gives a whole text, its paragraphs split at '\n';
    // a paragraph that plainly fits on one line is not laid out.
    static int lineCount(const FontSpec& f, const QString& text, double width, bool wrap);
};

}  // namespace report
