import QtQuick
import Rovudova.Design
import Rovudova.Suggestions

// The card of a detected key: the happy mascot, what was found and where, "Lưu vào kho" and
// "Không phải key".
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
        mood: BeChot.Happy
        size: 30
    }
}
