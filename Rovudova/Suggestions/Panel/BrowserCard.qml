import QtQuick
import Rovudova.Design
import Rovudova.Suggestions

// The plain card of the browser bridge, the team link and the downloaded file: a symbol on a
// soft circle. Its texts were looked up when the card was shown.
NoticeCard {
    id: root

    required property SuggestionCardModel model

    tint: model.tint
    title: model.title
    detail: model.detail
    primary: model.primary
    secondary: model.secondary
    onPrimaryClicked: model.press("primary")
    onSecondaryClicked: model.press("secondary")
    onCloseClicked: model.press("close")

    CYRoundedBox {
        anchors.fill: parent
        radius: CYRadius.medium
        color: CYColor.softFill

        CYIcon {
            anchors.centerIn: parent
            name: root.model.symbol
            size: 13
            color: root.colors.foreground
        }
    }
}
