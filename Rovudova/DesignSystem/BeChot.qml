import QtQuick
import Rovudova.Design

// Bé Chốt, the mascot, as one accessible picture labelled with its mood in the interface
// language. The drawing is BeChotCanvas (C++).
//   BeChot { mood: BeChot.Worried; size: 46 }
BeChotCanvas {
    // The moods of BeChotCanvas, by the same numbers, so that screens write BeChot.Worried.
    enum Mood {
        Happy,
        Sleepy,
        Worried,
        Proud
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
