import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// What to do about the key now, said by the mascot: exposed, expired, due for rotation or
// expiring soon (nothing at level 0). Rotate is offered only for a key this computer may
// change; "Không phải key thật" dismisses the exposures, after which the banner of the next
// level, if any, takes its place.
//   SecretStatusBanner { model: page.model; onRotate: page.rotating = true }
BeChotBubble {
    id: banner
    objectName: "statusBanner"

    required property SecretDetailModel model

    // Its buttons by name.
    readonly property var actions: banner.model.bannerActions

    signal rotate()

    visible: banner.model.bannerLevel > 0
    // Its width is the page's: the wrapping buttons would otherwise ask for their own line.
    implicitWidth: 0
    text: banner.model.bannerText
    args: banner.model.bannerArgs
    mood: banner.model.bannerMood

    // The buttons wrap when the bubble is narrow.
    CYFlow {
        width: parent.width
        spacing: CYSpacing.sm
        visible: banner.actions.length > 0

        CYPillButton {
            objectName: "rotateNowButton"
            visible: banner.actions.indexOf("rotateNow") >= 0
            kind: CYPillButtonStyle.Danger
            compact: true
            text: qsTr("Rotate ngay")
            onClicked: banner.rotate()
        }
        CYPillButton {
            objectName: "rotateButton"
            visible: banner.actions.indexOf("rotate") >= 0
            kind: CYPillButtonStyle.Primary
            compact: true
            text: qsTr("Rotate")
            onClicked: banner.rotate()
        }
        CYPillButton {
            objectName: "notRealButton"
            visible: banner.actions.indexOf("dismiss") >= 0
            kind: CYPillButtonStyle.Outline
            compact: true
            text: qsTr("Không phải key thật")
            onClicked: banner.model.dismissExposures()
        }
    }
}
