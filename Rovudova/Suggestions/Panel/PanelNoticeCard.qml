import QtQuick
import Rovudova.Design
import Rovudova.Suggestions

// The panel's card of any kind, drawn from its model: a notice card whose icon the model names.
// "happyMascot" (a detected key) and "worriedMascot" (leaked keys) show the mascot in that mood;
// "symbol" (the browser bridge, the team link, the downloaded file) the model's symbol on a soft
// circle; "symbolOnWhite" (a nearly full disk, on the warning tint) the symbol a little larger
// on a half-transparent white circle.
//   PanelNoticeCard { model: window.card }
CYNoticeCard {
    id: root

    required property SuggestionCardModel model
    readonly property bool mascot: model.icon === "happyMascot" || model.icon === "worriedMascot"
    readonly property bool onWhite: model.icon === "symbolOnWhite"

    tint: model.tint
    title: model.title
    detail: model.detail
    primary: model.primary
    secondary: model.secondary
    onPrimaryClicked: model.press("primary")
    onSecondaryClicked: model.press("secondary")
    onCloseClicked: model.press("close")

    BeChot {
        objectName: "cardMascot"
        visible: root.mascot
        anchors.centerIn: parent
        mood: root.model.icon === "worriedMascot" ? BeChot.Worried : BeChot.Happy
        size: 30
    }

    CYRoundedBox {
        objectName: "cardSymbol"
        visible: !root.mascot
        anchors.fill: parent
        radius: CYRadius.medium
        color: root.onWhite ? "#80FFFFFF" : CYColor.softFill // fixed colour: white at half opacity in both appearances

        CYIcon {
            objectName: "cardSymbolIcon"
            anchors.centerIn: parent
            name: root.model.symbol
            size: root.onWhite ? 14 : 13
            color: root.colors.foreground
        }
    }
}
