import QtQuick
import Rovudova.Design
import Rovudova.Suggestions

// The card of a nearly full disk, on the warning tint: the drive symbol on a half-transparent
// white circle, the space left, "Dọn dẹp" and "Để sau".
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
        color: "#80FFFFFF" // fixed colour: white at half opacity in both appearances

        CYIcon {
            anchors.centerIn: parent
            name: root.model.symbol
            size: 14
            color: root.colors.foreground
        }
    }
}
