import QtQuick
import Rovudova.Design
import Rovudova.Screens.Safety

// One tip's card, made by SecurityTipBanner for each tip it shows: the tip's symbol in a tile,
// its title and text, the dice and the close button, on the card of the tip's style with a
// faint inner border in its ink. appear() fades it in growing from 0.96; disappear() fades
// it out the same way and destroys it.
Item {
    id: card

    required property SecurityTipModel tips
    required property int index
    readonly property var tip: card.tips.allTips[card.index]
    property bool leaving: false
    // 0 → 1 as the card comes, 1 → 0 as it goes.
    property real shown: 0
    readonly property int style: card.tip.style

    implicitHeight: face.implicitHeight
    height: implicitHeight
    opacity: card.shown
    scale: 0.96 + 0.04 * card.shown
    // Drawn once and scaled as a picture while it moves, for smooth corners on the
    // software renderer.
    layer.enabled: card.shown < 1
    layer.smooth: true

    NumberAnimation {
        id: enter
        target: card
        property: "shown"
        to: 1
        duration: 350
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: card
        property: "shown"
        to: 0
        duration: 250
        easing.type: Easing.OutCubic
        onFinished: card.destroy()
    }
    function appear() { enter.start() }
    function disappear() {
        card.leaving = true
        enter.stop()
        leave.start()
    }

    CYCard {
        id: face
        objectName: "safety.tip." + card.index
        width: parent.width
        style: card.style
        radius: CYRadius.card
        padding: CYSpacing.xl

        Item {
            implicitHeight: Math.max(tile.height, texts.implicitHeight, buttons.implicitHeight)

            Rectangle {
                id: tile
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: CYRadius.medium
                color: Qt.alpha(CYColor.surface, 0.75)

                CYIcon {
                    anchors.centerIn: parent
                    name: card.tip.icon
                    size: 18
                    color: face.foreground
                }
            }

            Column {
                id: texts
                anchors.left: tile.right
                anchors.leftMargin: CYSpacing.xl
                anchors.right: buttons.left
                anchors.rightMargin: CYSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                spacing: CYSpacing.xxs

                CYMarkedText {
                    objectName: "safety.tipTitle"
                    width: parent.width
                    format: card.tip.title
                    font: CYFont.appBodyBold
                    color: face.foreground
                }
                CYMarkedText {
                    objectName: "safety.tipBody"
                    width: parent.width
                    format: card.tip.body
                    font: CYFont.appFootnote
                    color: face.foreground
                }
            }

            Column {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: CYSpacing.md
                opacity: 0.75

                CYIconButton {
                    objectName: "safety.tipShuffle"
                    systemImage: "dice.fill"
                    style: card.style
                    size: 28
                    symbolSize: 14
                    label: qsTr("Mẹo khác")
                    enabled: !card.leaving
                    onClicked: card.tips.shuffle()
                }
                CYIconButton {
                    objectName: "safety.tipHide"
                    systemImage: "xmark"
                    style: card.style
                    size: 28
                    symbolSize: 11
                    label: qsTr("Ẩn")
                    Accessible.name: qsTr("Ẩn mẹo")
                    enabled: !card.leaving
                    onClicked: card.tips.hide()
                }
            }
        }
    }

    // The inner border in the style's ink (the card's text colour), faint.
    Rectangle {
        anchors.fill: face
        radius: CYRadius.card
        color: "transparent"
        border.width: 1.5
        border.color: Qt.alpha(face.foreground, 0.25)
    }
}
