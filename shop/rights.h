// The signed-in user's rights: the flags of a userinfo row, and the one check
// every switch, menu entry and window opener makes with them.
#pragma once

#include <QString>

namespace jet {
class Dataset;
}

struct UserRights {
    bool rkright = false;
    bool ckright = false;
    bool kcright = false;
    bool splrright = false;
    bool yhright = false;
    bool khglright = false;
    bool statright = false;
    bool SZright = false;
    bool Noeditright = false;
    bool NoHKright = false;
    bool ggyhright = false;
    bool Nockqtyhright = false;
    bool Sjbfright = false;
    bool Sjhyright = false;
    bool Zxsjright = false;

    // Everything the super user may do: every right, no restriction.
    static UserRights superUser();
    // The flags of a userinfo row (columns of the same names).
    static UserRights fromRow(const jet::Dataset& row);
};

// The refusal of a tab switch, menu entry or window opener without its right:
// false (after the message) when `right` is not set.
bool CheckRight(bool right);
