import QtQuick
import Rovudova.Design
import Rovudova.Screens.Safety

// One security tip on the card of its style: the tip's symbol in a tile, its title and its
// text (whose own ** and ` marks are bold and code), the dice for another tip and the close
// button. A new tip is a new card: the old one fades out while the new one fades in, both
// growing from 0.96; hiding fades the card the same way and the cards below move up.
//   SecurityTipBanner { model: safetyModel.tips }
Item {
    id: banner
    objectName: "safety.tipBanner"

    required property SecurityTipModel model

    // The card on screen; a card that leaves is no longer it.
    property SecurityTipCard current: null

    visible: height > 0
    // A hidden card fades within the space that closes over it.
    clip: banner.model.hidden
    implicitHeight: banner.model.hidden ? 0 : (banner.current ? banner.current.implicitHeight : 0)
    Behavior on implicitHeight {
        enabled: banner.model.hidden
        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
    }

    Component {
        id: cardComponent
        SecurityTipCard {}
    }

    function showTip() {
        if (banner.current)
            banner.current.disappear()
        banner.current = banner.model.hidden ? null : cardComponent.createObject(banner, { tips: banner.model, index: banner.model.index, width: Qt.binding(() => banner.width) }) as SecurityTipCard
        if (banner.current)
            banner.current.appear()
    }

    Component.onCompleted: showTip()

    Connections {
        target: banner.model
        function onIndexChanged() { banner.showTip() }
        function onHiddenChanged() { banner.showTip() }
    }
}
