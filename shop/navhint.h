// The hints the function switches write on the navigation page before they
// check their rights.
#pragma once

#include <QString>

// The hint each function switch writes on the navigation page before it checks
// its right, under the switch's name.
namespace NavHint {
extern const QString SBCgjh;
extern const QString SBXsch;
extern const QString MenuItem2;
extern const QString MenuItem4;
extern const QString SBKCCK;
extern const QString SBKCLR;
extern const QString MenuKHLR;
extern const QString MenuYGLR;
extern const QString N1;
extern const QString NRXSTJ;
extern const QString N2;
extern const QString NKHXSTJ;
extern const QString BTYGTC;
extern const QString SBKhgl;
extern const QString MenuItem6;
extern const QString Menuwldw;
extern const QString SBSZ;
extern const QString KHQKTJ;
extern const QString GHSQKTJ;
extern const QString SBYGGL;
}  // namespace NavHint
