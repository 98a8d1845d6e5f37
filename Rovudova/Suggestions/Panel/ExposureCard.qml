import QtQuick
import Rovudova.Design
import Rovudova.Suggestions

// The card of leaked keys: the worried mascot on the danger tint, the keys and where they were
// seen, "Rotate ngay" and "Để sau".
NoticeCard {
    required property SuggestionCardModel model

    tint: model.tint
    title: model.title
    detail: model.detail
    primary: model.primary
    secondary: model.secondary
    onPrimaryClicked: model.press("primary")
    onSecondaryClicked: model.press("secondary")
    onCloseClicked: model.press("close")

    BeChot {
        anchors.centerIn: parent
        mood: BeChot.Worried
        size: 30
    }
}
