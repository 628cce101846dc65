// The faces Chinese text is drawn in, on screen and on paper.
//
// Every Chinese text is drawn in the Simplified Chinese face of Noto Sans CJK,
// named explicitly as the fallback of every font rather than left to the
// locale's choice (which picks the Japanese face on a machine without a
// Chinese locale).
//
// Text on paper also has to read back from a PDF. The PDF writer maps each
// drawn glyph back to the lowest code point the face's character map gives for
// it, and knows nothing of glyphs that the shaper substitutes. So paper fonts
// take their glyphs straight from the character map (no shaping), and the face
// is loaded with a character map in which no character sits below the one a
// shared glyph should read as (日 not ⽇, 胶 not 㬵, ～ not 〜, ／ not ∕).
#pragma once

#include <QFont>
#include <QString>

namespace forms {

// "Noto Sans CJK SC".
QString chineseFace();

// Once, after the application object exists: the program's screen font falls
// back to the Chinese face for Chinese text.
void useChineseFace();

// A font for printing and PDF files in the given family (the Chinese face when
// empty or not installed, which then draws every character), with the Chinese
// face as fallback. Loads the face's print form the first time.
QFont paperFont(const QString& family);

// The character map in which a glyph that several characters share reads back
// as the one preferred: an ideograph before a full-width form, CJK punctuation
// or kana, those before other look-alikes, all before extension A and the
// compatibility blocks (of two ideographs, the later). The characters below it
// leave the map. The input is the face's own 'cmap' table; empty when it has no
// Unicode map.
QByteArray cmapWithOneReaderPerGlyph(const QByteArray& cmap);

}  // namespace forms
