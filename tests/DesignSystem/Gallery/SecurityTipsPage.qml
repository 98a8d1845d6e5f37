import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The eight security tips, each on the card of its style, at about the width of a wide
// screen's column.
PageFrame {
    id: page
    title: "Security tips"

    readonly property SafetyModel safety: GalleryVaults.safety("empty", 0)
    // The delegates' entries carry the tips' model, which a delegate may not reach by id.
    function entries() {
        const out = []
        for (let i = 0; i < 8; ++i)
            out.push({ index: i, tips: page.safety.tips })
        return out
    }

    Column {
        spacing: 12

        Repeater {
            model: page.entries()

            SecurityTipCard {
                id: tipCard
                required property var modelData
                width: 480
                tips: tipCard.modelData.tips
                index: tipCard.modelData.index
                shown: 1
            }
        }
    }
}
